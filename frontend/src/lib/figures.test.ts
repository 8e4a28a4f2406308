import { describe, expect, it } from "vitest";
import { figureLocale, groupedInteger } from "./figures";

describe("figures in Western digits", () => {
  it.each([
    ["fa", "4,999,500"],
    ["ar-SA", "4,999,500"],
    ["de", "4.999.500"],
    ["hi", "49,99,500"],
    ["en-US", "4,999,500"],
  ])("%s groups 4999500 as %s", (locale, text) => {
    expect(groupedInteger(4_999_500n, locale)).toBe(text);
  });

  it("keeps the locale's grouping and only sets the digits", () => {
    expect(figureLocale("fr-CA")).toBe("fr-CA-u-nu-latn");
    expect(new Intl.DateTimeFormat(figureLocale("fa"), { year: "numeric" }).format(new Date(2026, 5, 1))).toMatch(/^[0-9]+$/);
  });
});
