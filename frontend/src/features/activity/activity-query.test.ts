// Paging, presets on the local calendar (under zones other than UTC), the filter's query, amounts
// as typed, the description parser and signed amounts.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DEFAULT_FILTER, activeCriteria, filterParams, withoutCriterion, type ActivityFilter } from "./activity-filter";
import { amountInputText, parseAmountInput } from "./amount-input";
import { signedAmountText } from "./amount-text";
import { endInstantText, presetBounds, type DatePreset } from "./date-range";
import { parseDescription } from "./description";
import { pageCount, serverSlice, shownRange } from "./paging";

describe("paging", () => {
  it.each([
    [10, 7, { page: 2, pageSize: 50, start: 10 }],
    [5, 1, { page: 1, pageSize: 50, start: 0 }],
    [5, 11, { page: 2, pageSize: 50, start: 0 }],
    [5, 10, { page: 1, pageSize: 50, start: 45 }],
    [10, 5, { page: 1, pageSize: 50, start: 40 }],
    [25, 3, { page: 3, pageSize: 25, start: 0 }],
    [100, 2, { page: 2, pageSize: 100, start: 0 }],
  ] as const)("rows %i page %i → %j", (rows, page, slice) => {
    expect(serverSlice(rows, page)).toEqual(slice);
  });

  it.each([
    [0, 25, 1],
    [25, 25, 1],
    [26, 25, 2],
    [101, 10, 11],
  ] as const)("total %i at %i rows → %i pages", (total, rows, pages) => expect(pageCount(total, rows)).toBe(pages));

  it("counts the rows shown", () => {
    expect(shownRange(7, 10, 65)).toEqual({ from: 61, to: 65 });
    expect(shownRange(1, 25, 200)).toEqual({ from: 1, to: 25 });
  });
});

function local(y: number, m: number, d: number, h = 0, min = 0, s = 0, ms = 0) {
  return new Date(y, m - 1, d, h, min, s, ms);
}

describe.each(["America/Los_Angeles", "Pacific/Auckland"])("date presets in %s", (zone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    process.env.TZ = previous;
  });

  it("runs under the zone", () => {
    expect(new Date(2026, 0, 1).getTimezoneOffset()).not.toBe(0);
  });

  const cases: Array<[string, DatePreset, [number, number, number, number, number], [number, number, number], [number, number, number]]> = [
    ["just after midnight", "today", [2026, 3, 10, 0, 0], [2026, 3, 10], [2026, 3, 10]],
    ["just before midnight", "today", [2026, 3, 10, 23, 59], [2026, 3, 10], [2026, 3, 10]],
    ["yesterday across a month end", "yesterday", [2026, 3, 1, 0, 5], [2026, 2, 28], [2026, 2, 28]],
    ["last 7 days across a year end", "last7Days", [2026, 1, 3, 12, 0], [2025, 12, 28], [2026, 1, 3]],
    // 2026-03-01 is a Sunday: the previous week runs Monday 16 to Sunday 22 February.
    ["last week from a Sunday", "lastWeek", [2026, 3, 1, 23, 59], [2026, 2, 16], [2026, 2, 22]],
    ["last week from a Monday", "lastWeek", [2026, 3, 2, 0, 0], [2026, 2, 23], [2026, 3, 1]],
    ["this month on its last day", "thisMonth", [2024, 2, 29, 23, 0], [2024, 2, 1], [2024, 2, 29]],
    ["last month from 31 March", "lastMonth", [2026, 3, 31, 0, 30], [2026, 2, 1], [2026, 2, 28]],
    ["this year", "thisYear", [2026, 12, 31, 23, 59], [2026, 1, 1], [2026, 12, 31]],
    ["last year on 1 January", "lastYear", [2026, 1, 1, 0, 0], [2025, 1, 1], [2025, 12, 31]],
  ];

  it.each(cases)("%s", (_name, preset, now, first, last) => {
    const bounds = presetBounds(preset, local(...now));
    expect(bounds.from).toEqual(local(...first));
    expect(bounds.to).toEqual(local(...last, 23, 59, 59, 999));
  });

  it("sends local midnight and local 23:59:59.999 as UTC, the end with six fraction digits", () => {
    const filter: ActivityFilter = { ...DEFAULT_FILTER, datePreset: "custom", customDateFrom: local(2026, 3, 31, 15), customDateTo: local(2026, 4, 2, 8) };
    const params = filterParams(filter, local(2026, 4, 5));
    expect(params.from).toBe(local(2026, 3, 31).toISOString());
    expect(params.to).toBe(local(2026, 4, 2, 23, 59, 59, 999).toISOString().replace(".999Z", ".999999Z"));
    expect(params.to).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:59\.999999Z$/);
  });
});

describe("filter query", () => {
  const now = new Date(2026, 5, 15, 12);
  it.each<[string, Partial<ActivityFilter>, Record<string, string>]>([
    ["defaults send nothing", {}, {}],
    ["searches when non-empty", { search: "abc", walletSearch: "w", transactionSearch: "" }, { search: "abc", walletSearch: "w" }],
    ["custom with only a start", { datePreset: "custom", customDateFrom: new Date(2026, 0, 2, 10) }, { from: new Date(2026, 0, 2).toISOString() }],
    ["exact", { amountType: "exact", amountExact: "2500", amountMin: "1" }, { amountSats: "2500" }],
    ["at least", { amountType: "min", amountMin: "10000000" }, { minAmountSats: "10000000" }],
    ["at most", { amountType: "max", amountMax: "7" }, { maxAmountSats: "7" }],
    ["between, one bound", { amountType: "range", amountMax: "9" }, { maxAmountSats: "9" }],
    ["between", { amountType: "range", amountMin: "1", amountMax: "9" }, { minAmountSats: "1", maxAmountSats: "9" }],
    ["any ignores stored amounts", { amountType: "any", amountExact: "5" }, {}],
    ["type and status", { type: "external-bitcoin", status: "reversed" }, { type: "external-bitcoin", status: "reversed" }],
  ])("%s", (_name, change, expected) => {
    expect(filterParams({ ...DEFAULT_FILTER, ...change }, now)).toEqual(expected);
  });

  it("counts active criteria and removes one", () => {
    const filter: ActivityFilter = { ...DEFAULT_FILTER, datePreset: "today", amountType: "min", status: "failed", walletSearch: "x" };
    expect(activeCriteria(filter)).toEqual(["date", "amount", "status", "wallet"].filter((id) => id !== "amount"));
    expect(activeCriteria({ ...filter, amountMin: "5" })).toEqual(["date", "amount", "status", "wallet"]);
    expect(activeCriteria(withoutCriterion(filter, "status"))).toEqual(["date", "wallet"]);
    expect(activeCriteria({ ...DEFAULT_FILTER, datePreset: "custom" })).toEqual([]);
  });

  it("writes the end instant with six fraction digits", () => {
    expect(endInstantText(new Date(Date.UTC(2026, 0, 1, 23, 59, 59, 999)))).toBe("2026-01-01T23:59:59.999999Z");
  });
});

describe("amounts as typed", () => {
  it.each<[string, "sats" | "BTC", string | undefined]>([
    ["2500", "sats", "2500"],
    ["007", "sats", "7"],
    ["2.5", "sats", undefined],
    ["-1", "sats", undefined],
    ["", "sats", undefined],
    ["0.1", "BTC", "10000000"],
    ["1", "BTC", "100000000"],
    [".5", "BTC", "50000000"],
    ["2.", "BTC", "200000000"],
    ["0.00000001", "BTC", "1"],
    ["0.000000001", "BTC", undefined],
    [".", "BTC", undefined],
    ["1e3", "BTC", undefined],
    ["1,5", "BTC", undefined],
  ])("%s %s → %s", (typed, unit, sats) => expect(parseAmountInput(typed, unit)).toBe(sats));

  it("refills the inputs in either unit", () => {
    expect(amountInputText("10000000", "BTC")).toBe("0.1");
    expect(amountInputText("200000000", "BTC")).toBe("2");
    expect(amountInputText("2500", "sats")).toBe("2500");
    expect(amountInputText(undefined, "BTC")).toBe("");
  });
});

const TXID = "a".repeat(32) + "0123456789ABCDEF0123456789abcdef";

describe("description parser", () => {
  it.each<[string, string, ReturnType<typeof parseDescription>]>([
    [
      "txid, recipient and confirmations",
      `TXID ${TXID} · Recipient: bcrt1qexample · 3 confirmations`,
      { kind: "parts", transactionIds: [TXID], values: [{ label: "recipient", value: "bcrt1qexample" }, { label: "confirmations", value: "3" }] },
    ],
    [
      "labels in any case, with and without a colon",
      "MINER FEE 120 sats · service fee: 0.0001 BTC · Total Debit  5 · network fee 1 · 1 Confirmation(s) · memo",
      {
        kind: "parts",
        transactionIds: [],
        values: [
          { label: "minerFee", value: "120 sats" },
          { label: "serviceFee", value: "0.0001 BTC" },
          { label: "totalDebit", value: "5" },
          { label: "networkFee", value: "1" },
          { label: "confirmations", value: "1" },
          { value: "memo" },
        ],
      },
    ],
    ["no label: plain text with its line breaks", "Received from a friend\nThanks · see you", { kind: "plain", text: "Received from a friend\nThanks · see you" }],
    ["a txid of the wrong length is plain", `TXID ${"a".repeat(63)}`, { kind: "plain", text: `TXID ${"a".repeat(63)}` }],
    ["a dot without spaces does not split", `Recipient:a·b`, { kind: "parts", transactionIds: [], values: [{ label: "recipient", value: "a·b" }] }],
    ["empty parts dropped", ` ·  · 2 confirmations · `, { kind: "parts", transactionIds: [], values: [{ label: "confirmations", value: "2" }] }],
    ["a label with nothing after it is a value", "Recipient:", { kind: "plain", text: "Recipient:" }],
    ["a word that starts like a label is not one", "Recipients abc", { kind: "plain", text: "Recipients abc" }],
  ])("%s", (_name, description, parsed) => expect(parseDescription(description)).toEqual(parsed));
});

describe("signed amounts", () => {
  it.each<[Record<string, unknown>, string | null]>([
    [{ amountSats: "-2500", direction: "outgoing" }, "-0.00002500 BTC"],
    [{ amountSats: "-2500", direction: "incoming" }, "+0.00002500 BTC"],
    [{ amountSats: "2500" }, "-0.00002500 BTC"],
    [{ amountSats: "123456789012", direction: "incoming" }, "+1234.56789012 BTC"],
    [{ amountSats: "0", amount: 0.5, direction: "incoming" }, "+0.50000000 BTC"],
    [{ amount: -0.00001, direction: "outgoing" }, "-0.00001000 BTC"],
    [{ amountSats: "0" }, null],
    [{ amountSats: "abc" }, null],
    [{}, null],
  ])("%j → %s", (event, text) => expect(signedAmountText(event)).toBe(text));
});
