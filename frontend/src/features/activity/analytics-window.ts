// The periods the analytics chart shows, on the UTC calendar: one day by hour, about one month
// by day, ten years by year; offset 0 is the window that ends now, each step goes further back.

import type { AnalyticsPeriod } from "./analytics-buckets";

const DAY_MS = 86_400_000;
export const YEARS_PER_WINDOW = 10;

const pad = (value: number, width = 2) => String(value).padStart(width, "0");
const dayKey = (date: Date) => date.toISOString().slice(0, 10);

function utcDay(year: number, month: number, day: number): Date {
  return new Date(Date.UTC(year, month, day));
}

/** The same day `months` months before `today`, clamped to that month's length. */
function sameDayMonthsBack(today: Date, months: number): Date {
  const target = utcDay(today.getUTCFullYear(), today.getUTCMonth() - months, 1);
  const length = utcDay(target.getUTCFullYear(), target.getUTCMonth() + 1, 0).getUTCDate();
  return utcDay(target.getUTCFullYear(), target.getUTCMonth(), Math.min(today.getUTCDate(), length));
}

function daysBetween(first: Date, last: Date): string[] {
  const keys: string[] = [];
  for (let time = first.getTime(); time <= last.getTime(); time += DAY_MS) keys.push(dayKey(new Date(time)));
  return keys;
}

/** The latest offset of the year view that still reaches the earliest event's year (0 with none). */
export function maxYearOffset(now: Date, earliestKey: string | null): number {
  if (earliestKey === null) return 0;
  const earliest = Number(earliestKey.slice(0, 4));
  return Math.max(0, Math.floor((now.getUTCFullYear() - earliest) / YEARS_PER_WINDOW));
}

/** The bucket keys of window `offset` of a period at `now`. */
export function windowKeys(period: AnalyticsPeriod, offset: number, now: Date, earliestKey: string | null): string[] {
  const today = utcDay(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate());
  switch (period) {
    case "day": {
      const day = dayKey(new Date(today.getTime() - offset * DAY_MS));
      const hours = offset === 0 ? now.getUTCHours() + 1 : 24;
      return Array.from({ length: hours }, (_, hour) => `${day}T${pad(hour)}`);
    }
    case "month": {
      const first = sameDayMonthsBack(today, offset + 1);
      const last = offset === 0 ? today : new Date(sameDayMonthsBack(today, offset).getTime() - DAY_MS);
      return daysBetween(first, last);
    }
    case "year": {
      const capped = Math.min(offset, maxYearOffset(now, earliestKey));
      const lastYear = now.getUTCFullYear() - capped * YEARS_PER_WINDOW;
      const earliestYear = earliestKey === null ? -Infinity : Number(earliestKey.slice(0, 4));
      const keys: string[] = [];
      for (let year = lastYear - YEARS_PER_WINDOW + 1; year <= lastYear; year += 1) {
        if (year >= earliestYear && year >= 0) keys.push(pad(year, 4));
      }
      return keys;
    }
  }
}

/** True when an earlier window can hold events: the earliest event lies before this window's start. */
export function hasEarlierWindow(keys: readonly string[], earliestKey: string | null): boolean {
  return earliestKey !== null && keys.length > 0 && earliestKey < keys[0]!;
}
