import { describe, expect, it } from "vitest";
import { hasBidiControl, BIDI_CONTROL_TEXT } from "./bidi-control";
import { convertGbpMinor } from "./fiat-conversion";
import { LOCALE_GROUPING_TEXT, parseFiatText } from "./fiat-parse";

describe("service fee cap", () => {
  it("converts the service fee cap from pence", () => {
    // 1000 pence, EUR rate 1.2 × GBP rate: 1200 cents.
    expect(convertGbpMinor(1000n, 6_000_000n, 5_000_000n)).toBe(1200n);
    expect(convertGbpMinor(1n, 3n, 2n)).toBe(2n); // 1.5 rounds up
  });
});

describe("fiat parsing", () => {
  it.each([
    ["1,234.5", "en-US", 2, 123_450n],
    ["1234.5", "en-US", 2, 123_450n],
    ["1,234,567.89", "en-US", 2, 123_456_789n],
    ["0.05", "en-US", 2, 5n],
    ["1.234,5", "de-DE", 2, 123_450n],
    ["1234,56", "de-DE", 2, 123_456n],
    ["1\u202F234,5", "fr-FR", 2, 123_450n],
    ["1,234", "en-US", 0, 1234n],
  ] as const)("%s (%s) is %s minor", (text, locale, digits, minor) => {
    expect(parseFiatText(text, locale, digits)).toEqual({ ok: true, minor });
  });

  it.each([
    ["12,34", "en-US", 2, LOCALE_GROUPING_TEXT],
    ["1,23,456", "en-US", 2, LOCALE_GROUPING_TEXT],
    ["1234,567", "en-US", 2, LOCALE_GROUPING_TEXT],
    ["12.34", "de-DE", 2, LOCALE_GROUPING_TEXT],
    ["1.234", "en-US", 0, "Use a fiat amount with at most zero decimals"],
    ["1.234", "en-US", 2, "Use a fiat amount with at most two decimals"],
    ["01.5", "en-US", 2, "Use a fiat amount with at most two decimals"],
    ["-1", "en-US", 2, "Use a fiat amount with at most two decimals"],
    ["", "en-US", 2, "Use a fiat amount with at most two decimals"],
  ] as const)("%s (%s) is refused", (text, locale, digits, error) => {
    expect(parseFiatText(text, locale, digits)).toEqual({ ok: false, error });
  });
});

const bidiTable: Array<[number, boolean]> = [
  [0x061b, false],
  [0x061c, true],
  [0x200d, false],
  [0x200e, true],
  [0x200f, true],
  [0x2029, false],
  [0x202a, true],
  [0x202e, true],
  [0x202f, false],
  [0x2065, false],
  [0x2066, true],
  [0x2069, true],
  [0x206a, true],
  [0x206f, true],
  [0x2070, false],
];

describe("bidirectional controls", () => {
  it.each(bidiTable)("U+%s refused: %s", (code, refused) => {
    expect(hasBidiControl(`bc1q${String.fromCodePoint(code)}abc`)).toBe(refused);
  });
  it("has its text", () => expect(BIDI_CONTROL_TEXT).toBe("Destination contains unsupported bidirectional control characters."));
});
