// The whole-history fetch, bucket keys and categories, the windows and the chart's scale.

import { describe, expect, it, vi } from "vitest";
import type { ActivityPage, GetActivityParams } from "../../api/activity";
import { UNSAFE_TOTAL, bucketActivity, type AnalyticsPeriod } from "./analytics-buckets";
import { hasEarlierWindow, maxYearOffset, windowKeys } from "./analytics-window";
import { chartLayout, selectedIndex, windowBuckets } from "./chart-layout";
import { fetchAllActivity } from "./fetch-all-activity";

const items = (from: number, count: number) => Array.from({ length: count }, (_, i) => ({ id: `e${from + i}` }));

function pages(...replies: unknown[]) {
  const read = vi.fn(async (_params: GetActivityParams, _request: RequestInit) => replies.shift() as ActivityPage);
  return read;
}

describe("fetchAllActivity", () => {
  it("fetches 150 events in two requests of 100, newest first", async () => {
    const read = pages({ items: items(0, 100), total: 150, page: 1 }, { items: items(100, 50), total: 150, page: 2 });
    const all = await fetchAllActivity(new AbortController().signal, read);
    expect(all).toHaveLength(150);
    expect(read.mock.calls.map(([params]) => params)).toEqual([
      { page: 1, pageSize: 100, sort: "newest" },
      { page: 2, pageSize: 100, sort: "newest" },
    ]);
  });

  it("returns an empty history after one request", async () => {
    expect(await fetchAllActivity(new AbortController().signal, pages({ items: [], total: 0, page: 1 }))).toEqual([]);
  });

  it.each<[string, unknown[], string]>([
    ["a total that changes", [{ items: items(0, 100), total: 150, page: 1 }, { items: items(100, 51), total: 151, page: 2 }], "Activity changed during pagination"],
    ["a wrong page number", [{ items: items(0, 100), total: 150, page: 2 }], "Invalid activity page"],
    ["a total that is not an integer", [{ items: [], total: 1.5, page: 1 }], "Invalid activity page"],
    ["a negative total", [{ items: [], total: -1, page: 1 }], "Invalid activity page"],
    ["items that are not a list", [{ items: null, total: 0, page: 1 }], "Invalid activity page"],
    ["no reply at all", [null], "Invalid activity page"],
    ["a repeated id", [{ items: items(0, 100), total: 150, page: 1 }, { items: items(99, 50), total: 150, page: 2 }], "Inconsistent activity history"],
    ["an item without id", [{ items: [{}], total: 1, page: 1 }], "Inconsistent activity history"],
    ["an empty page before the total", [{ items: items(0, 100), total: 150, page: 1 }, { items: [], total: 150, page: 2 }], "Incomplete activity history"],
    ["more items than the total", [{ items: items(0, 3), total: 2, page: 1 }], "Incomplete activity history"],
  ])("fails on %s", async (_name, replies, message) => {
    await expect(fetchAllActivity(new AbortController().signal, pages(...replies))).rejects.toThrow(message);
  });

  it("stops after 500 pages", async () => {
    let page = 0;
    const read = vi.fn(async () => {
      page += 1;
      return { items: items(page * 100, 100), total: 50_001, page };
    });
    await expect(fetchAllActivity(new AbortController().signal, read)).rejects.toThrow("Activity exceeds local analytics limit");
    expect(read).toHaveBeenCalledTimes(500);
  });

  it("stops when aborted before or during a request", async () => {
    const before = new AbortController();
    before.abort();
    const read = pages();
    await expect(fetchAllActivity(before.signal, read)).rejects.toThrow("Request cancelled");
    expect(read).not.toHaveBeenCalled();

    const during = new AbortController();
    const aborting = vi.fn(async () => {
      during.abort();
      return { items: items(0, 100), total: 150, page: 1 };
    });
    await expect(fetchAllActivity(during.signal, aborting)).rejects.toThrow("Request cancelled");
    expect(aborting).toHaveBeenCalledTimes(1);
  });
});

const sent = (over: Record<string, unknown> = {}) => ({
  id: `s-${Math.random()}`,
  status: "completed",
  type: "sent",
  direction: "outgoing",
  transactionType: "external-bitcoin",
  asset: "BTC",
  amountSats: "-1000",
  createdAt: "2026-03-31T23:30:00.000Z",
  ...over,
});

describe("bucketing", () => {
  it.each<[AnalyticsPeriod, string]>([
    ["day", "2026-03-31T23"],
    ["month", "2026-03-31"],
    ["year", "2026"],
  ])("keys a %s bucket by the UTC text %s", (period, key) => {
    expect([...bucketActivity([sent({ createdAt: "2026-04-01T01:30:00+02:00" })], period).buckets.keys()]).toEqual([key]);
  });

  it("sorts amounts into categories and counts each id once", () => {
    const events = [
      sent({ id: "a", transactionType: "private", asset: "PRIVATE TRANSFER", amountSats: "-10" }),
      sent({ id: "b", transactionType: "external-bitcoin", asset: "regtest btc", amountSats: "20" }),
      sent({ id: "c", transactionType: "something", asset: "Signet BTC", amountSats: "-30" }),
      sent({ id: "d", type: "received", direction: "incoming", status: "confirmed", amountSats: "40" }),
      sent({ id: "d", type: "received", direction: "incoming", amountSats: "40" }),
    ];
    const { buckets, omitted, earliestKey } = bucketActivity(events, "month");
    expect([...buckets.values()]).toEqual([{ key: "2026-03-31", internal: 10, external: 20, other: 30, incoming: 40, count: 4 }]);
    expect(omitted).toBe(0);
    expect(earliestKey).toBe("2026-03-31");
  });

  it.each<[string, Record<string, unknown>]>([
    ["a sent event marked incoming", { direction: "incoming" }],
    ["a received event marked outgoing", { type: "received" }],
    ["a private-transfer asset of another type", { asset: "PRIVATE TRANSFER" }],
    ["another asset", { asset: "ETH" }],
    ["a missing asset", { asset: undefined }],
    ["an amount that is not digits", { amountSats: "1.5" }],
    ["a missing amount", { amountSats: undefined }],
    ["a zero amount", { amountSats: "-0" }],
    ["an amount beyond safe integers", { amountSats: "9007199254740993" }],
    ["an amount of 2^53", { amountSats: "-9007199254740992" }],
    ["an amount of a hundred digits", { amountSats: "9".repeat(100) }],
    ["a plus sign", { amountSats: "+5" }],
    ["an exponent", { amountSats: "1e3" }],
    ["a lone minus sign", { amountSats: "-" }],
    ["an empty amount", { amountSats: "" }],
    ["a space in the amount", { amountSats: " 12" }],
    ["a number instead of a text", { amountSats: 12 }],
    ["a date that does not parse", { createdAt: "yesterday" }],
    ["the 30th of February", { createdAt: "2026-02-30T10:00:00Z" }],
    ["hour 24", { createdAt: "2026-03-31T24:00:00Z" }],
    ["a year beyond 9999", { createdAt: "+010000-01-01T00:00:00Z" }],
  ])("omits %s", (_name, over) => {
    const result = bucketActivity([sent(over)], "day");
    expect(result.omitted).toBe(1);
    expect(result.buckets.size).toBe(0);
  });

  it.each<[string, Record<string, unknown>]>([
    ["a pending event", { status: "pending" }],
    ["a security event", { type: "security" }],
    ["an event without id", { id: undefined }],
  ])("skips %s silently", (_name, over) => {
    expect(bucketActivity([sent(over)], "day")).toEqual({ buckets: new Map(), omitted: 0, earliestKey: null });
  });

  it.each([
    ["00012", 12],
    ["-9007199254740991", Number.MAX_SAFE_INTEGER],
  ])("counts the amount %s as %s", (amountSats, amount) => {
    expect([...bucketActivity([sent({ amountSats })], "year").buckets.values()].map((bucket) => bucket.external)).toEqual([amount]);
  });

  it("counts the first event of each id, also where a shorter walk reuses a longer one's table", () => {
    // Ids repeat at varied distances; the first event of an id counts even when a later one differs.
    const events = Array.from({ length: 3000 }, (_, i) =>
      sent({ id: `id-${(i * 7) % 1999}`, amountSats: String(-(i + 1)), createdAt: `2026-01-0${1 + (i % 3)}T00:00:00Z` }),
    );
    const expected = new Map<string, number>();
    const firsts = new Set<string>();
    for (const event of events) {
      if (firsts.has(event.id)) continue;
      firsts.add(event.id);
      const key = event.createdAt.slice(0, 10);
      expected.set(key, (expected.get(key) ?? 0) - Number(event.amountSats));
    }
    const { buckets } = bucketActivity(events, "month");
    expect(new Map([...buckets].map(([key, bucket]) => [key, bucket.external]))).toEqual(expected);
    expect(bucketActivity(events.slice(0, 10), "year").buckets.get("2026")?.count).toBe(10);
  });

  it("fails a sum beyond safe integers", () => {
    const big = String(Number.MAX_SAFE_INTEGER);
    expect(() => bucketActivity([sent({ id: "x", amountSats: big }), sent({ id: "y", amountSats: "1" })], "year")).toThrow(UNSAFE_TOTAL);
  });
});

describe("windows", () => {
  const now = new Date("2026-03-31T14:20:00Z");

  it("shows today's hours up to the current one, and whole earlier days", () => {
    expect(windowKeys("day", 0, now, null)).toEqual(Array.from({ length: 15 }, (_, h) => `2026-03-31T${String(h).padStart(2, "0")}`));
    const yesterday = windowKeys("day", 1, now, null);
    expect(yesterday).toHaveLength(24);
    expect([yesterday[0], yesterday[23]]).toEqual(["2026-03-30T00", "2026-03-30T23"]);
  });

  it.each<[string, number, string, string]>([
    ["2026-03-31T10:00:00Z", 0, "2026-02-28", "2026-03-31"],
    ["2024-03-31T10:00:00Z", 0, "2024-02-29", "2024-03-31"],
    ["2026-03-31T10:00:00Z", 1, "2026-01-31", "2026-02-27"],
    ["2026-03-15T10:00:00Z", 0, "2026-02-15", "2026-03-15"],
    ["2026-03-15T10:00:00Z", 1, "2026-01-15", "2026-02-14"],
    ["2026-01-10T10:00:00Z", 1, "2025-11-10", "2025-12-09"],
  ])("month window at %s offset %i runs %s to %s", (at, offset, first, last) => {
    const keys = windowKeys("month", offset, new Date(at), null);
    expect([keys[0], keys[keys.length - 1]]).toEqual([first, last]);
    expect(new Set(keys).size).toBe(keys.length);
  });

  it("year view of a wallet whose first event is three years old: four bars, nothing earlier", () => {
    const keys = windowKeys("year", 0, now, "2023");
    expect(keys).toEqual(["2023", "2024", "2025", "2026"]);
    expect(maxYearOffset(now, "2023")).toBe(0);
    expect(hasEarlierWindow(keys, "2023")).toBe(false);
  });

  it("year windows go back a decade at a time, no further than the earliest event", () => {
    expect(maxYearOffset(now, "2005")).toBe(2);
    expect(windowKeys("year", 1, now, "2005")).toEqual(["2007", "2008", "2009", "2010", "2011", "2012", "2013", "2014", "2015", "2016"]);
    expect(windowKeys("year", 2, now, "2005")).toEqual(["2005", "2006"]);
    expect(windowKeys("year", 9, now, "2005")).toEqual(["2005", "2006"]);
    expect(windowKeys("year", 0, now, null)).toHaveLength(10);
  });

  it("offers an earlier window only while the earliest event lies before this one", () => {
    expect(hasEarlierWindow(["2026-03-30T00"], "2026-03-29T10")).toBe(true);
    expect(hasEarlierWindow(["2026-03-30T00"], "2026-03-30T00")).toBe(false);
    expect(hasEarlierWindow(["2026-03-30T00"], null)).toBe(false);
  });
});

describe("chart layout", () => {
  it("keeps a scale of 1 sat and flat bars when every bucket is empty", () => {
    const buckets = windowBuckets(["2026", "2025", "2024"].reverse(), new Map());
    const layout = chartLayout(buckets, selectedIndex(buckets, null));
    expect(layout.scale).toBe(1);
    expect(layout.grid).toEqual([
      { y: 240, sats: 0 },
      { y: 185, sats: 0 },
      { y: 130, sats: 1 },
      { y: 75, sats: 1 },
      { y: 20, sats: 1 },
    ]);
    for (const slot of layout.slots) {
      for (const bar of [slot.internal, slot.external, slot.other, slot.received]) expect(bar).toMatchObject({ y: 240, height: 0 });
    }
    expect(selectedIndex(buckets, null)).toBe(2);
  });

  it("scales to the larger of sent and received, stacks sent bars and places the slots left to right", () => {
    const data = new Map([
      ["b", { key: "b", internal: 100, external: 200, other: 100, incoming: 50, count: 3 }],
      ["c", { key: "c", internal: 0, external: 0, other: 0, incoming: 800, count: 1 }],
    ]);
    const buckets = windowBuckets(["a", "b", "c", "d"], data);
    const layout = chartLayout(buckets, selectedIndex(buckets, null));
    expect(layout.scale).toBe(800);
    expect(layout.grid.map((line) => line.sats)).toEqual([0, 200, 400, 600, 800]);
    const [a, b, c] = layout.slots;
    expect([a!.x, b!.x, c!.x]).toEqual([125, 335, 545]);
    expect(b!.width).toBe(210);
    expect(b!.internal).toEqual({ x: 335 + 25.2, y: 240 - 27.5, width: 71.4, height: 27.5 });
    expect(b!.external).toMatchObject({ y: 240 - 27.5 - 55, height: 55 });
    expect(b!.other).toMatchObject({ y: 240 - 110, height: 27.5 });
    expect(c!.received).toEqual({ x: 545 + 113.4, y: 20, width: 71.4, height: 220 });
    expect(selectedIndex(buckets, null)).toBe(1);
    expect(selectedIndex(buckets, "d")).toBe(3);
    expect(selectedIndex(buckets, "zz")).toBe(1);
  });

  it("labels every ⌈n ÷ 10⌉-th slot and the selected one", () => {
    const keys = Array.from({ length: 24 }, (_, i) => `k${i}`);
    const layout = chartLayout(windowBuckets(keys, new Map()), 5);
    expect(layout.slots.flatMap((slot, i) => (slot.labelled ? [i] : []))).toEqual([0, 3, 5, 6, 9, 12, 15, 18, 21]);
  });
});
