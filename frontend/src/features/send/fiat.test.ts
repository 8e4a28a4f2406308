import { describe, expect, it } from "vitest";
import { hasBidiControl, BIDI_CONTROL_TEXT } from "./bidi-control";
import { convertGbpMinor, currencyMinorDigits, fiatMinorToSats, fiatMinorToText, satsToFiatMinor } from "./fiat-conversion";
import { LOCALE_GROUPING_TEXT, parseFiatText } from "./fiat-parse";

describe("fiat conversion", () => {
  it.each([
    // 1 sat at 50,000,000 minor per BTC is exactly half a minor unit: rounds up.
    [1n, 50_000_000n, 1n],
    [1n, 49_999_999n, 0n],
    [3n, 50_000_000n, 2n],
    [100_000_000n, 6_500_000n, 6_500_000n],
    [0n, 1n, 0n],
  ])("%s sats at %s is %s minor", (sats, rate, minor) => {
    expect(satsToFiatMinor(sats, rate)).toBe(minor);
  });

  it.each([
    [1n, 200_000_000n, 1n], // 0.5 sat rounds up
    [1n, 200_000_001n, 0n],
    [123_450n, 6_500_000n, 1_899_231n],
    [6_500_000n, 6_500_000n, 100_000_000n],
  ])("%s minor at %s is %s sats", (minor, rate, sats) => {
    expect(fiatMinorToSats(minor, rate)).toBe(sats);
  });

  it.each([
    () => satsToFiatMinor(-1n, 1n),
    () => satsToFiatMinor(1n, 0n),
    () => fiatMinorToSats(-1n, 1n),
    () => fiatMinorToSats(1n, -5n),
  ])("refuses a negative amount or a rate not above zero", (call) => {
    expect(call).toThrow("invalid conversion input");
  });

  it("knows minor digits and writes amounts without grouping", () => {
    expect(["JPY", "KRW", "USD", "EUR"].map(currencyMinorDigits)).toEqual([0, 0, 2, 2]);
    expect(fiatMinorToText(123_450n, 2)).toBe("1234.50");
    expect(fiatMinorToText(5n, 2, ",")).toBe("0,05");
    expect(fiatMinorToText(1234n, 0)).toBe("1234");
  });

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
