import { describe, expect, it } from "vitest";
import { amountProblem, btcTextToSats, isSatsText, previewBtcFigure, satsFigure, satsToBtcText, satsToBtcWithUnit } from "./amounts";

describe("BTC amounts", () => {
  it.each([
    ["0.000000001", "txPositiveAmount"],
    ["0", "txMinimumAmount"],
    ["0.00000000", "txMinimumAmount"],
    ["21000000.00000001", "txMaximumSupply"],
    ["21000000", null],
    ["0.00000001", null],
    ["01", "txPositiveAmount"],
    ["-1", "txPositiveAmount"],
    ["1.", "txPositiveAmount"],
    [".5", "txPositiveAmount"],
    ["1e3", "txPositiveAmount"],
    [" 1", "txPositiveAmount"],
    ["99999999999999999999", "txMaximumSupply"],
  ])("%s gives %s", (text, problem) => {
    expect(amountProblem(text)).toBe(problem);
  });

  it.each([
    ["0.00012", 12_000n],
    ["1", 100_000_000n],
    ["21000000", 2_100_000_000_000_000n],
    ["123.45678901", 12_345_678_901n],
  ])("%s BTC is %s sats", (text, sats) => {
    expect(btcTextToSats(text)).toBe(sats);
  });

  it("writes sats as eight-decimal BTC text", () => {
    expect(satsToBtcText(12_000n)).toBe("0.00012000");
    expect(satsToBtcText(2_100_000_000_000_000n)).toBe("21000000.00000000");
    expect(satsToBtcWithUnit(1n)).toBe("0.00000001 BTC");
    expect(() => satsToBtcText(-1n)).toThrow();
  });

  it.each([
    ["0", true],
    ["2100000000000000", true],
    ["2100000000000001", false],
    ["01", false],
    ["-1", false],
    ["", false],
    [1, false],
  ])("sats text %j valid: %s", (value, valid) => {
    expect(isSatsText(value)).toBe(valid);
  });

  it("formats preview figures", () => {
    expect(previewBtcFigure(0n)).toBe("0.0000 BTC");
    expect(previewBtcFigure(123_456_789_012n)).toBe("1,234.56789012 BTC");
    expect(previewBtcFigure(150_000_000n)).toBe("1.5000 BTC");
    expect(satsFigure(1_234_567n, "de-DE")).toBe("1.234.567 sats");
  });
});
