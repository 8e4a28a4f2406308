import { describe, expect, it } from "vitest";
import { absoluteSats, amountSign, exactBtcText } from "./activity-amount";

describe("activity amounts", () => {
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
});
