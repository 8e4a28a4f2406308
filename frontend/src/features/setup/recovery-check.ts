// The local check of three recovery words before anything is sent to the native side.

export const RECOVERY_WORD_COUNT = 24;
export const VERIFIED_WORD_COUNT = 3;

/** A word as the user typed it, in the form the phrase holds it. */
export function normalizeRecoveryWord(word: string): string {
  return word.trim().toLowerCase();
}

/** True when every entered word equals the staged word at its (zero-based) position. */
export function recoveryWordsMatch(
  words: readonly string[],
  positions: readonly number[],
  entered: readonly string[],
): boolean {
  return (
    positions.length === entered.length &&
    positions.every((position, row) => words[position] === normalizeRecoveryWord(entered[row]!))
  );
}

/** The staged phrase and its three one-based positions as the native side answered them, or null. */
export function stagedPhrase(
  recoveryWords: unknown,
  verificationIndices: unknown,
): { words: string[]; positions: number[] } | null {
  if (
    !Array.isArray(recoveryWords) ||
    recoveryWords.length !== RECOVERY_WORD_COUNT ||
    !recoveryWords.every((word) => typeof word === "string" && word !== "")
  ) {
    return null;
  }
  if (
    !Array.isArray(verificationIndices) ||
    verificationIndices.length !== VERIFIED_WORD_COUNT ||
    !verificationIndices.every((index) => Number.isInteger(index) && index >= 1 && index <= RECOVERY_WORD_COUNT) ||
    new Set(verificationIndices).size !== VERIFIED_WORD_COUNT
  ) {
    return null;
  }
  return { words: recoveryWords as string[], positions: (verificationIndices as number[]).map((index) => index - 1) };
}
