// Date and number formats kept between calls (the analytics labels and the log's row dates use
// them): each locale and option set keeps its own, so labels asked for in turn never take
// another's form.

import { describe, expect, it } from "vitest";
import { bucketLabel, slotLabel, windowLabel } from "./analytics-labels";
import { dateFormat, numberFormat } from "./kept-formats";

const utc = (locale: string, options: Intl.DateTimeFormatOptions, instant: string) =>
  new Intl.DateTimeFormat(locale, { ...options, timeZone: "UTC" }).format(new Date(instant));

describe("analytics labels", () => {
  it("gives each locale and period its own form, however the calls interleave", () => {
    for (let round = 0; round < 2; round += 1) {
      for (const locale of ["en-US", "de-DE", "ar", "ja-JP"]) {
        expect(bucketLabel(locale, "month", "2026-03-05")).toBe(utc(locale, { day: "numeric", month: "short", year: "numeric" }, "2026-03-05T00:00:00Z"));
        expect(bucketLabel(locale, "day", "2026-03-05T07")).toBe(
          utc(locale, { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" }, "2026-03-05T07:00:00Z"),
        );
        expect(slotLabel(locale, "month", "2026-03-05")).toBe(utc(locale, { day: "numeric", month: "short" }, "2026-03-05T00:00:00Z"));
        expect(slotLabel(locale, "day", "2026-03-05T07")).toBe(utc(locale, { hour: "2-digit", minute: "2-digit" }, "2026-03-05T07:00:00Z"));
        expect(bucketLabel(locale, "year", "2026")).toBe("2026");
      }
    }
    expect(windowLabel("en-US", "month", ["2026-03-01", "2026-03-31"])).toBe("Mar 1, 2026 – Mar 31, 2026");
  });

  it("keeps a date format per locale and options", () => {
    const options: Intl.DateTimeFormatOptions = { year: "numeric", month: "short", day: "numeric", timeZone: "UTC" };
    const instant = Date.UTC(2026, 2, 5, 7);
    expect(dateFormat("en-US", options).format(instant)).toBe("Mar 5, 2026");
    expect(dateFormat("de-DE", options).format(instant)).toBe("5. März 2026");
    expect(dateFormat("en-US", { ...options, hour: "2-digit" }).format(instant)).toBe(new Intl.DateTimeFormat("en-US", { ...options, hour: "2-digit" }).format(instant));
    expect(dateFormat("en-US", { ...options })).toBe(dateFormat("en-US", options));
  });

  it("keeps a number format per locale and options", () => {
    expect(numberFormat("en-US").format(12345)).toBe("12,345");
    expect(numberFormat("de-DE").format(12345)).toBe("12.345");
    expect(numberFormat("en-US", { style: "percent", maximumFractionDigits: 1 }).format(0.1234)).toBe("12.3%");
    expect(numberFormat("en-US")).toBe(numberFormat("en-US"));
    expect(numberFormat("en-US").format(12345)).toBe("12,345");
  });
});
