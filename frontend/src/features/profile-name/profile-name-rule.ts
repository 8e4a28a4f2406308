// The profile display-name rule, the same as the native validator's: 1 to 40 code points, no
// ordinary space at either end, only letters, decimal digits, marks and ordinary spaces, a mark
// only after a letter (or after a mark that follows one), at least one letter or digit.

import { PROFILE_NAME_CLASS_RANGES } from "./profile-name-classes";

export const PROFILE_NAME_MAX_CODE_POINTS = 40;

export type CharClass = "none" | "letter" | "digit" | "mark";
const CLASSES: readonly CharClass[] = ["none", "letter", "digit", "mark"];
const RANGE_COUNT = PROFILE_NAME_CLASS_RANGES.length / 3;

/** The class of a code point: binary search for the first range whose end is at or above it. */
export function charClass(codePoint: number): CharClass {
  let low = 0;
  let high = RANGE_COUNT;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (PROFILE_NAME_CLASS_RANGES[middle * 3 + 1]! < codePoint) low = middle + 1;
    else high = middle;
  }
  if (low === RANGE_COUNT || PROFILE_NAME_CLASS_RANGES[low * 3]! > codePoint) return "none";
  return CLASSES[PROFILE_NAME_CLASS_RANGES[low * 3 + 2]!] ?? "none";
}

export function profileNameAllowed(name: string): boolean {
  const codePoints = [...name].map((c) => c.codePointAt(0)!);
  if (codePoints.length < 1 || codePoints.length > PROFILE_NAME_MAX_CODE_POINTS) return false;
  if (codePoints[0] === 0x20 || codePoints[codePoints.length - 1] === 0x20) return false;
  let markMayFollow = false;
  let letterOrDigit = false;
  for (const codePoint of codePoints) {
    // A lone surrogate is not a character.
    if (codePoint >= 0xd800 && codePoint <= 0xdfff) return false;
    if (codePoint === 0x20) {
      markMayFollow = false;
      continue;
    }
    switch (charClass(codePoint)) {
      case "letter":
        markMayFollow = true;
        letterOrDigit = true;
        break;
      case "digit":
        markMayFollow = false;
        letterOrDigit = true;
        break;
      case "mark":
        if (!markMayFollow) return false;
        break;
      default:
        return false;
    }
  }
  return letterOrDigit;
}
