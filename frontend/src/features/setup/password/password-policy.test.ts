import { describe, expect, it } from "vitest";
import { PASSWORD_POLICY_RULES, meetsPasswordPolicy, passwordPolicyChecks } from "./password-policy";

const repeat = (text: string, times: number): string => text.repeat(times);
const boldCapitalA = "\u{1D400}"; // an upper-case letter outside the Basic Multilingual Plane

// [case, password, length, uppercase, number, symbol, characters]
const cases: Array<[string, string, boolean, boolean, boolean, boolean, boolean]> = [
  ["empty", "", false, false, false, false, false],
  ["11 code points", "Abcdefghi1!", false, true, true, true, true],
  ["12 code points", "Abcdefghij1!", true, true, true, true, true],
  ["128 code points", "A1!" + repeat("b", 125), true, true, true, true, true],
  ["129 code points", "A1!" + repeat("b", 126), false, true, true, true, true],
  ["12 astral letters count once each", repeat(boldCapitalA, 10) + "1!", true, true, true, true, true],
  ["8 astral code points in 13 UTF-16 units", repeat(boldCapitalA, 5) + "1!a", false, true, true, true, true],
  ["letters of other scripts", "Ωмир日本語ابج1!x", true, true, true, true, true],
  ["space", "Abcdefgh ij1!", true, true, true, true, false],
  ["emoji", "Abcdefghij1!\u{1F600}", true, true, true, true, false],
  ["keycap U+20E3", "Abcdefghij1!\u20E3", true, true, true, true, false],
  ["zero-width joiner", "Abcdefghij1!\u200D", true, true, true, true, false],
  ["variation selector", "Abcdefghij1!\uFE0F", true, true, true, true, false],
  ["combining grapheme joiner", "Abcdefghij1!\u034F", true, true, true, true, false],
  ["soft hyphen", "Abcdefghij1!\u00AD", true, true, true, true, false],
  ["pictographic letter", "Abcdefghij1!\u2139", true, true, true, true, false],
  ["euro sign as the only symbol", "Abcdefghij1\u20AC", true, true, true, false, false],
  ["euro sign beside an ASCII symbol", "Abcdefghij1!\u20AC", true, true, true, true, false],
  ["typographic quote", "Abcdefghij1!\u201C", true, true, true, true, false],
  ["titlecase letter is no upper-case letter", "\u01C5bcdefghij1!", true, false, true, true, true],
  ["upper-case non-ASCII letter", "\u00C9bcdefghij1!", true, true, true, true, true],
  ["Arabic-Indic digit", "Abcdefghij\u0663!", true, true, true, true, true],
  ["fullwidth digit", "Abcdefghij\uFF13!", true, true, true, true, true],
  ["combining accent", "Abcde\u0301fghij1!", true, true, true, true, true],
  ["ASCII digits, # and * carry the Emoji property and pass", "Abcdefgh1#*9", true, true, true, true, true],
  ["control character", "Abcdefghij1!\u0007", true, true, true, true, false],
  ["tab", "Abcdefghij1!\t", true, true, true, true, false],
  ["lone surrogate", "Abcdefghij1!\uD800", true, true, true, true, false],
  ["no digit", "Abcdefghijk!", true, true, false, true, true],
  ["no upper-case letter", "abcdefghij1!", true, false, true, true, true],
];

describe("passwordPolicyChecks", () => {
  it.each(cases)("%s", (_name, password, length, uppercase, number, symbol, characters) => {
    expect(passwordPolicyChecks(password)).toEqual({ length, uppercase, number, symbol, characters });
    expect(meetsPasswordPolicy(password)).toBe(length && uppercase && number && symbol && characters);
  });

  it("lists its rules in the checklist's order", () => {
    expect(PASSWORD_POLICY_RULES).toEqual(["length", "uppercase", "number", "symbol", "characters"]);
  });
});
