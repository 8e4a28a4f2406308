import { describe, expect, it } from "vitest";
import { absoluteSats, amountSign, exactBtcText } from "./activity-amount";
import { fiatMinorUnits, fiatValueText } from "./fiat-value";

describe("activity amounts and fiat values", () => {
  it.each([
    ["-2500", 2500n, "0.00002500"],
    ["12345", 12345n, "0.00012345"],
    ["2100000000000000", 2100000000000000n, "21000000.00000000"],
    ["0", 0n, "0.00000000"],
  ])("%s sats are %s", (sats, absolute, text) => {
    expect(absoluteSats(sats)).toBe(absolute);
    expect(exactBtcText(absolute)).toBe(text);
  });

  it("takes no amount from a text that is not an integer", () => {
    expect(absoluteSats("1.5")).toBeNull();
    expect(absoluteSats(2500)).toBeNull();
    expect([amountSign("incoming"), amountSign("outgoing"), amountSign(undefined)]).toEqual(["+", "-", "-"]);
  });

  it("rounds halves up and writes the currency's own digits", () => {
    expect(fiatMinorUnits(1n, 50_000_000n)).toBe(1n);
    expect(fiatMinorUnits(1n, 49_999_999n)).toBe(0n);
    const rates = [{ currency: "USD", rateMinorPerBtc: "6500000" }, { currency: "JPY", rateMinorPerBtc: "975000000" }];
    expect(fiatValueText(100_000_000n, rates, "USD", "en-US")).toBe("$65,000.00");
    expect(fiatValueText(100_000n, rates, "JPY", "en-US")).toBe("¥975,000");
    expect(fiatValueText(100_000n, rates, "EUR", "en-US")).toBeNull();
    expect(fiatValueText(1n, undefined, "USD", "en-US")).toBeNull();
  });
});
