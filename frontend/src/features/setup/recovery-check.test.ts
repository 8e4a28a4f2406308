import { describe, expect, it } from "vitest";
import { recoveryWordsMatch, stagedPhrase } from "./recovery-check";

const words = Array.from({ length: 24 }, (_, i) => `word${i + 1}`);

describe("recoveryWordsMatch", () => {
  it.each([
    [[2, 9, 20], ["word3", "word10", "word21"], true],
    [[2, 9, 20], ["  Word3 ", "WORD10", "word21\t"], true],
    [[2, 9, 20], ["word10", "word3", "word21"], false], // right words, wrong rows
    [[2, 9, 20], ["word3", "word10", ""], false],
    [[2, 9, 20], ["word3", "word1 0", "word21"], false],
    [[2, 9, 20], ["word3", "word10"], false],
  ])("positions %j with %j: %s", (positions, entered, match) => {
    expect(recoveryWordsMatch(words, positions, entered)).toBe(match);
  });
});

describe("stagedPhrase", () => {
  it("turns the one-based positions into zero-based ones, in the order received", () => {
    expect(stagedPhrase(words, [3, 10, 21])).toEqual({ words, positions: [2, 9, 20] });
  });

  it.each([
    ["23 words", words.slice(1), [1, 2, 3]],
    ["an empty word", ["", ...words.slice(1)], [1, 2, 3]],
    ["two positions", words, [1, 2]],
    ["a repeated position", words, [1, 1, 2]],
    ["position 0", words, [0, 1, 2]],
    ["position 25", words, [1, 2, 25]],
    ["a fractional position", words, [1, 2, 2.5]],
    ["no positions", words, undefined],
  ])("refuses %s", (_name, phrase, indices) => {
    expect(stagedPhrase(phrase, indices)).toBeNull();
  });
});
