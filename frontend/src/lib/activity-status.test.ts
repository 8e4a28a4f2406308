import { describe, expect, it } from "vitest";
import { activityRouteTitle, activityStatus, activityStatusLabel } from "./activity-status";
import { absoluteSats, amountSign, exactBtcText } from "./activity-amount";
import { fiatMinorUnits, fiatValueText } from "./fiat-value";

const route = (authoritativeStatus: unknown, status = "pending") => ({ id: "balance-route:1", status, authoritativeStatus });

describe("activityStatus", () => {
  it.each([
    [route("frozen"), "Secured", "danger"],
    [route("bridge_confirmed"), "Funding confirmed", "pending"],
    [route("CREATED"), "Not sent", "neutral"],
    [route("RESERVED"), "Authorised", "pending"],
    [route("funding_confirming"), "Awaiting Bitcoin confirmation", "pending"],
    [route("SETTLED"), "Completed", "success"],
    [route("REJECTED"), "Failed", "danger"],
    [route("EXPIRED"), "Expired", "danger"],
    // not in the table: the general rule on the event's status
    [route("SOMETHING_NEW", "completed"), "Completed", "success"],
    [route(undefined, "queued"), "Queued", "pending"],
    [{ id: "e1", status: "broadcast" }, "Broadcast", "pending"],
    [{ id: "e1", status: "confirmed" }, "Confirmed", "success"],
    [{ id: "e1", status: "secured" }, "Secured", "success"],
    [{ id: "e1", status: "REVERSED" }, "Reversed", "danger"],
    [{ id: "e1", status: "cancelled" }, "Cancelled", "danger"],
    // an ordinary event's authoritative status is not looked at
    [{ id: "e1", status: "processing", authoritativeStatus: "FROZEN" }, "Processing", "pending"],
  ])("%o is %s (%s)", (event, label, tone) => {
    const status = activityStatus(event);
    expect(activityStatusLabel("en-US", status.labelKey)).toBe(label);
    expect(status.tone).toBe(tone);
  });

  it("gives an unknown status its key as the label", () => {
    expect(activityStatusLabel("en-US", activityStatus({ id: "x", status: "mystery" }).labelKey)).toBe("txStatusMystery");
  });

  it.each([
    [{ id: "balance-route:9", transactionType: "external-bitcoin" }, "txRoutePrivateToBitcoin"],
    [{ id: "balance-route:9", transactionType: "private" }, "txRouteBitcoinToPrivate"],
    [{ id: "balance-route:9" }, "txRouteBitcoinToPrivate"],
    [{ id: "balance-routes:9", transactionType: "external-bitcoin" }, undefined],
  ])("route title of %o: %s", (event, title) => {
    expect(activityRouteTitle(event)).toBe(title);
  });
});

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
