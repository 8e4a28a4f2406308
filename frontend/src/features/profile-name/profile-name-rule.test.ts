import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
// @ts-expect-error the generator is a plain script without types
import { NATIVE_TABLE, pageModule, parseNativeTable } from "../../../scripts/profile-name-classes.mjs";
import { newProfileNameSalt, profileNameCommitment } from "./commitment";
import { PROFILE_NAME_CLASS_RANGES } from "./profile-name-classes";
import { charClass, profileNameAllowed } from "./profile-name-rule";

describe("the page's copy of the native character classes", () => {
  it("is the generated form of the native table", () => {
    const native = parseNativeTable(readFileSync(NATIVE_TABLE, "utf8")) as number[][];
    expect(native).toHaveLength(1083);
    expect(PROFILE_NAME_CLASS_RANGES).toEqual(native.flat());
    const generated = readFileSync(new URL("./profile-name-classes.ts", import.meta.url), "utf8");
    expect(generated).toBe(pageModule(native));
  });

  it("holds 687 letter, 72 digit and 324 mark ranges, sorted and disjoint", () => {
    const counts = [0, 0, 0, 0];
    for (let i = 0; i < PROFILE_NAME_CLASS_RANGES.length; i += 3) {
      const [first, last, cls] = PROFILE_NAME_CLASS_RANGES.slice(i, i + 3) as [number, number, number];
      expect(first).toBeLessThanOrEqual(last);
      if (i > 0) expect(PROFILE_NAME_CLASS_RANGES[i - 2]!).toBeLessThan(first);
      counts[cls]! += 1;
    }
    expect(counts.slice(1)).toEqual([687, 72, 324]);
    expect(PROFILE_NAME_CLASS_RANGES.slice(0, 6)).toEqual([48, 57, 2, 65, 90, 1]);
    expect(PROFILE_NAME_CLASS_RANGES.slice(-3)).toEqual([201552, 210041, 1]);
  });

  it.each([
    [0x30, "digit"], [0x39, "digit"], [0x41, "letter"], [0x5a, "letter"], [0x5b, "none"], [0x2f, "none"],
    [0x301, "mark"], [0x34f, "none"], [0x3164, "none"], [0xfe0f, "none"], [0x1f600, "none"], [210041, "letter"],
    [210042, "none"], [0x10ffff, "none"],
  ] as const)("classes U+%s as %s", (codePoint, expected) => {
    expect(charClass(codePoint)).toBe(expected);
  });
});

describe("profileNameAllowed", () => {
  it.each([
    ["a".repeat(40), true],
    ["a".repeat(41), false],
    ["é".repeat(40), true],
    // 40 code points of which 20 lie outside the BMP (two UTF-16 units each).
    ["𠀀".repeat(20) + "a".repeat(20), true],
    ["𠀀".repeat(21) + "a".repeat(20), false],
    ["Alice  Smith", true],
    ["A   B", true],
    [" Alice", false],
    ["Alice ", false],
    [" ", false],
    ["", false],
    ["12345", true],
    ["Alice 😀", false],
    ["Alice-Smith", false],
    ["O'Brien", false],
    ["Alice\u00a0Smith", false],
    ["Alice\tSmith", false],
    ["Alice\ufe0f", false],
    ["\u3164", false],
    ["Alice\u3164", false],
    ["a\u115fb", false],
    ["Zoe\u0301", true],
    ["e\u0301\u0302", true],
    ["\u0301e", false],
    ["1\u0301", false],
    ["a \u0301", false],
    ["a\u034f", false],
    ["नमस्ते", true],
    ["محمد علی", true],
    ["Ⅻ", false],
    ["\ud800a", false],
  ])("%j → %s", (name, allowed) => {
    expect(profileNameAllowed(name)).toBe(allowed);
  });
});

describe("the name commitment", () => {
  it.each([
    // SHA-256 of "VELMORANT-PROFILE-NAME-v1\n" + salt + "\n" + name, computed elsewhere.
    ["Zoë Smith", "0123456789abcdef".repeat(4), "fb256302198e0d20b76d37d4f25b7aad27a2479d543956c77c671df991aa17bb"],
  ])("of %j with its salt", async (name, salt, expected) => {
    expect(await profileNameCommitment(name, salt)).toBe(expected);
  });

  it("draws a fresh 64-character lowercase salt each time", () => {
    const a = newProfileNameSalt();
    expect(a).toMatch(/^[0-9a-f]{64}$/);
    expect(newProfileNameSalt()).not.toBe(a);
  });
});
