// The words of the analytics view: bucket and window labels on the UTC calendar, BTC sums.

import type { AnalyticsPeriod } from "./analytics-buckets";
import { btcWithUnit } from "../../lib/btc-amount";

/** The instant a bucket key starts at (UTC). */
function keyInstant(key: string): Date {
  if (key.length === 4) return new Date(Date.UTC(Number(key), 0, 1));
  if (key.length === 10) return new Date(`${key}T00:00:00Z`);
  return new Date(`${key}:00:00Z`);
}

// A chart draws some sixty labels, and building a date format is far dearer than using one: each
// format is built once per locale and options and kept.
const dateFormats = new Map<string, Intl.DateTimeFormat>();
const numberFormats = new Map<string, Intl.NumberFormat>();

function kept<F>(formats: Map<string, F>, locale: string, options: object, build: () => F): F {
  const key = `${locale}\u0000${JSON.stringify(options)}`;
  let found = formats.get(key);
  if (found === undefined) {
    found = build();
    formats.set(key, found);
  }
  return found;
}

const format = (locale: string, options: Intl.DateTimeFormatOptions, key: string) =>
  kept(dateFormats, locale, options, () => new Intl.DateTimeFormat(locale, { ...options, timeZone: "UTC" })).format(keyInstant(key));

/** The locale's number format with these options (built once, then kept). */
export const numberFormat = (locale: string, options: Intl.NumberFormatOptions = {}): Intl.NumberFormat =>
  kept(numberFormats, locale, options, () => new Intl.NumberFormat(locale, options));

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
