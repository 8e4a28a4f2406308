// The words of the analytics view: bucket and window labels on the UTC calendar, BTC sums.

import type { AnalyticsPeriod } from "./analytics-buckets";
import { btcWithUnit } from "../../lib/btc-amount";
import { dateFormat } from "./kept-formats";

/** The instant a bucket key starts at (UTC). */
function keyInstant(key: string): Date {
  if (key.length === 4) return new Date(Date.UTC(Number(key), 0, 1));
  if (key.length === 10) return new Date(`${key}T00:00:00Z`);
  return new Date(`${key}:00:00Z`);
}

const format = (locale: string, options: Intl.DateTimeFormatOptions, key: string) =>
  dateFormat(locale, { ...options, timeZone: "UTC" }).format(keyInstant(key));

const DAY_MONTH_YEAR: Intl.DateTimeFormatOptions = { day: "numeric", month: "short", year: "numeric" };

/** A bucket's full label: the hour with its day, the day, or the year. */
export function bucketLabel(locale: string, period: AnalyticsPeriod, key: string): string {
  if (period === "year") return key;
  if (period === "month") return format(locale, DAY_MONTH_YEAR, key);
  return format(locale, { ...DAY_MONTH_YEAR, hour: "2-digit", minute: "2-digit" }, key);
}

/** A slot's short label under the chart. */
export function slotLabel(locale: string, period: AnalyticsPeriod, key: string): string {
  if (period === "year") return key;
  if (period === "month") return format(locale, { day: "numeric", month: "short" }, key);
  return format(locale, { hour: "2-digit", minute: "2-digit" }, key);
}

/** The window's label: its first key, or first and last joined by a spaced en dash. */
export function windowLabel(locale: string, period: AnalyticsPeriod, keys: readonly string[]): string {
  if (keys.length === 0) return "";
  const text = (key: string) => (period === "year" ? key : format(locale, DAY_MONTH_YEAR, key));
  const first = text(keys[0]!);
  const last = text(keys[keys.length - 1]!);
  return first === last ? first : `${first} – ${last}`;
}

export function btcText(sats: number): string {
  return btcWithUnit(BigInt(sats));
}
