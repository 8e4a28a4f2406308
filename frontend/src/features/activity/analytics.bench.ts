// Bucketing and chart layout of the analytics limit (50,000 events) beside the floor: a bare
// one-pass sum of the same events' amounts. Figures only; nothing here fails on a time.

import { bench, describe } from "vitest";
import { bucketActivity } from "./analytics-buckets";
import { windowKeys } from "./analytics-window";
import { chartLayout, selectedIndex, windowBuckets } from "./chart-layout";

const EVENTS = 50_000;
const NOW = new Date("2026-12-16T12:00:00Z");
const SPAN_MS = 3 * 365 * 86_400_000;

const events = Array.from({ length: EVENTS }, (_, i) => {
  const kind = i % 4;
  return {
    id: `event-${i}`,
    status: i % 9 === 0 ? "pending" : i % 2 === 0 ? "completed" : "confirmed",
    type: kind === 0 ? "received" : "sent",
    direction: kind === 0 ? "incoming" : "outgoing",
    transactionType: kind === 1 ? "private" : kind === 2 ? "external-bitcoin" : "other",
    asset: kind === 1 ? "PRIVATE TRANSFER" : "REGTEST BTC",
    amountSats: String((kind === 0 ? 1 : -1) * (1_000 + ((i * 7_919) % 250_000))),
    createdAt: new Date(NOW.getTime() - Math.floor((i * SPAN_MS) / EVENTS)).toISOString(),
  };
});

let sink = 0;

describe("analytics of 50,000 events", () => {
  bench("floor: one-pass sum of the amounts", () => {
    let sum = 0;
    for (const event of events) sum += Math.abs(Number(event.amountSats));
    sink += sum;
  });

  bench("bucketing by UTC day and the month chart's layout", () => {
    const { buckets, earliestKey } = bucketActivity(events, "month");
    const window = windowBuckets(windowKeys("month", 0, NOW, earliestKey), buckets);
    sink += chartLayout(window, selectedIndex(window, null)).slots.length;
  });
});

export { sink };
