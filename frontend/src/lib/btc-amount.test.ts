import { describe, expect, it } from "vitest";
import { absoluteSats, amountSign, btcText, btcWithUnit, sharedFractionDigits, type BtcTextOptions } from "./btc-amount";

const PREVIEW: BtcTextOptions = { minFractionDigits: 4, groupWhole: true };

describe("BTC amount text", () => {
  it.each<[bigint, BtcTextOptions | undefined, string]>([
    [0n, undefined, "0.00000000"],
    [1n, undefined, "0.00000001"],
    [2_500n, undefined, "0.00002500"],
    [12_000n, undefined, "0.00012000"],
    [12_345n, undefined, "0.00012345"],
    [100_000_000n, undefined, "1.00000000"],
    [123_456_789_012n, undefined, "1234.56789012"],
    [2_100_000_000_000_000n, undefined, "21000000.00000000"],
    [0n, PREVIEW, "0.0000"],
    [12_000n, PREVIEW, "0.00012"],
    [150_000_000n, PREVIEW, "1.5000"],
    [123_456_789_012n, PREVIEW, "1,234.56789012"],
    [2_100_000_000_000_000n, PREVIEW, "21,000,000.0000"],
    [150_000_000n, { minFractionDigits: 4 }, "1.5000"],
    [123_400_000_000n, { groupWhole: true }, "1,234.00000000"],
  ])("%s sats with %j read %s", (sats, options, text) => {
    expect(btcText(sats, options)).toBe(text);
    expect(btcWithUnit(sats, options)).toBe(`${text} BTC`);
  });

  it("refuses a negative amount", () => {
    expect(() => btcText(-1n)).toThrow();
    expect(() => btcWithUnit(-2_500n, PREVIEW)).toThrow();
  });

  it.each([
    ["-2500", 2500n],
    ["12345", 12345n],
    ["2100000000000000", 2100000000000000n],
    ["0", 0n],
    ["-0", 0n],
    ["1.5", null],
    ["abc", null],
    ["", null],
    [" 1", null],
    [2500, null],
    [undefined, null],
  ])("the sats text %j is %s absolute", (value, absolute) => {
    expect(absoluteSats(value)).toBe(absolute);
  });

  it("signs incoming amounts with + and every other with -", () => {
    expect([amountSign("incoming"), amountSign("outgoing"), amountSign(undefined)]).toEqual(["+", "-", "-"]);
  });
});

describe("one precision for the BTC figures of a screen", () => {
  it.each<[bigint[], number]>([
    [[], 4],
    [[2_000_000n, 50_000_000n], 4],
    [[2_000_000n, 4_999_500n, 1_899_718n], 8],
    [[100_000n, 500n, 100_500n], 6],
    [[-4_999_500n, 0n], 6],
    [[2_100_000_000_000_000n], 4],
  ])("case %# of the table", (amounts, digits) => {
    expect(sharedFractionDigits(amounts)).toBe(digits);
    // every figure written with that many keeps its exact value
    for (const sats of amounts.filter((value) => value >= 0n)) {
      const text = btcText(sats, { minFractionDigits: digits });
      expect(text.split(".")[1]).toHaveLength(digits);
      const [whole = "", fraction = ""] = text.split(".");
      expect(BigInt(whole) * 100_000_000n + BigInt(fraction.padEnd(8, "0"))).toBe(sats);
    }
  });
});
