// The date presets of the activity filter on the local calendar (weeks begin on Monday), and the
// instants the service is sent: a start at local midnight, an end at local 23:59:59.999.

import {
  endOfDay,
  endOfMonth,
  endOfWeek,
  endOfYear,
  startOfDay,
  startOfMonth,
  startOfWeek,
  startOfYear,
  subDays,
  subMonths,
  subWeeks,
  subYears,
} from "date-fns";

export const DATE_PRESETS = [
  "today",
  "yesterday",
  "last7Days",
  "lastWeek",
  "thisMonth",
  "lastMonth",
  "thisYear",
  "lastYear",
  "allTime",
  "custom",
] as const;
export type DatePreset = (typeof DATE_PRESETS)[number];

export interface DateBounds {
  from?: Date;
  to?: Date;
}

const WEEK = { weekStartsOn: 1 } as const;

/** The local bounds of a preset at `now`; none for "allTime" and "custom". */
export function presetBounds(preset: DatePreset, now: Date): DateBounds {
  switch (preset) {
    case "today":
      return { from: startOfDay(now), to: endOfDay(now) };
    case "yesterday": {
      const day = subDays(now, 1);
      return { from: startOfDay(day), to: endOfDay(day) };
    }
    case "last7Days":
      return { from: startOfDay(subDays(now, 6)), to: endOfDay(now) };
    case "lastWeek": {
      const week = subWeeks(now, 1);
      return { from: startOfWeek(week, WEEK), to: endOfWeek(week, WEEK) };
    }
    case "thisMonth":
      return { from: startOfMonth(now), to: endOfMonth(now) };
    case "lastMonth": {
      const month = subMonths(now, 1);
      return { from: startOfMonth(month), to: endOfMonth(month) };
    }
    case "thisYear":
      return { from: startOfYear(now), to: endOfYear(now) };
    case "lastYear": {
      const year = subYears(now, 1);
      return { from: startOfYear(year), to: endOfYear(year) };
    }
    case "allTime":
    case "custom":
      return {};
  }
}

/** The bounds of a custom range: the start of the first chosen day and the end of the last. */
export function customBounds(from: Date | undefined, to: Date | undefined): DateBounds {
  return { from: from === undefined ? undefined : startOfDay(from), to: to === undefined ? undefined : endOfDay(to) };
}

/** A start instant as ISO 8601 UTC with milliseconds. */
export function startInstantText(instant: Date): string {
  return instant.toISOString();
}

/** An end instant as ISO 8601 UTC with six fraction digits: the last microsecond of its millisecond. */
export function endInstantText(instant: Date): string {
  return instant.toISOString().replace(/\.(\d{3})Z$/, ".$1999Z");
}
