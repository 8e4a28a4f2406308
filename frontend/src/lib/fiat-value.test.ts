import { describe, expect, it } from "vitest";
import { currencyMinorDigits, fiatMinorToSats, fiatMinorToText, fiatValueText, formatFiat, satsToFiatMinor } from "./fiat-value";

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
    () => fiatMinorToText(-1n, 2),
  ])("refuses a negative amount or a rate not above zero", (call) => {
    expect(call).toThrow("invalid conversion input");
  });

  it("knows minor digits and writes amounts without grouping", () => {
    expect(["JPY", "KRW", "USD", "EUR"].map(currencyMinorDigits)).toEqual([0, 0, 2, 2]);
    expect(fiatMinorToText(123_450n, 2)).toBe("1234.50");
    expect(fiatMinorToText(5n, 2, ",")).toBe("0,05");
    expect(fiatMinorToText(1234n, 0)).toBe("1234");
  });
});

describe("fiat values", () => {
  const rates = [
    { currency: "USD", rateMinorPerBtc: "6500000" },
    { currency: "JPY", rateMinorPerBtc: "975000000" },
    { currency: "GBP", rateMinorPerBtc: "0" },
    { currency: "CHF", rateMinorPerBtc: "1.5" },
  ];

  it.each([
    [100_000_000n, "USD", "en-US", "$65,000.00"],
    [100_000n, "JPY", "en-US", "¥975,000"],
    [1n, "USD", "en-US", "$0.00"],
    [77n, "USD", "en-US", "$0.05"],
    [100_000_000n, "USD", "de-DE", "65.000,00\u00a0$"],
    // The whole supply keeps every digit.
    [2_100_000_000_000_000n, "USD", "en-US", "$1,365,000,000,000.00"],
    [0n, "USD", "en-US", "$0.00"],
  ])("%s sats in %s (%s) read %s", (sats, currency, locale, text) => {
    expect(fiatValueText(sats, rates, currency, locale)).toBe(text);
  });

  it.each([
    ["no rate for the currency", 1n, rates, "EUR"],
    ["no rates at all", 1n, undefined, "USD"],
    ["a zero rate", 1n, rates, "GBP"],
    ["a rate that is not a whole number", 1n, rates, "CHF"],
    ["a negative amount", -1n, rates, "USD"],
  ] as const)("has no value with %s", (_name, sats, given, currency) => {
    expect(fiatValueText(sats, given, currency, "en-US")).toBeNull();
  });

  it("writes large minor amounts exactly in the locale's currency format", () => {
    expect(formatFiat(123_456_789_012_345_678n, "USD", "en-US")).toBe("$1,234,567,890,123,456.78");
    expect(formatFiat(1234n, "KRW", "ko-KR")).toBe("₩1,234");
  });
});
