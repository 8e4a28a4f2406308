import { describe, expect, it } from "vitest";
import { hourKeyText, utcHourIndex } from "./utc-hour";

/** The hour key the platform's date parser gives, or null: the reference for every form. */
function parsedHourKey(text: string): string | null {
  const time = Date.parse(text);
  if (Number.isNaN(time)) return null;
  const iso = new Date(time).toISOString();
  return iso.length === 24 ? iso.slice(0, 13) : null;
}

describe("UTC hours of creation times", () => {
  it.each([
    ["2026-03-31T23:30:00.000Z", "2026-03-31T23"],
    ["2026-03-31T23:59:59Z", "2026-03-31T23"],
    ["2026-03-31T00:00:00.123456789Z", "2026-03-31T00"],
    ["2024-02-29T12:00:00Z", "2024-02-29T12"],
    ["2000-02-29T12:00:00Z", "2000-02-29T12"],
    ["0000-01-01T00:00:00Z", "0000-01-01T00"],
    ["9999-12-31T23:59:59.999Z", "9999-12-31T23"],
    // Other forms go through the date parser.
    ["2026-04-01T01:30:00+02:00", "2026-03-31T23"],
    ["2026-03-31T23:30Z", "2026-03-31T23"],
    ["Tue, 31 Mar 2026 23:30:00 GMT", "2026-03-31T23"],
  ])("%s is in hour %s", (text, key) => {
    expect(hourKeyText(utcHourIndex(text), 13)).toBe(key);
    expect(parsedHourKey(text)).toBe(key);
  });

  it.each([
    "2026-02-29T12:00:00Z",
    "1900-02-29T12:00:00Z",
    "2026-04-31T12:00:00Z",
    "2026-00-10T12:00:00Z",
    "2026-13-10T12:00:00Z",
    "2026-01-00T12:00:00Z",
    "2026-01-01T24:00:00Z",
    "+010000-01-01T00:00:00Z",
    "-000001-01-01T00:00:00Z",
    "yesterday",
    "",
  ])("%s has no hour", (text) => {
    expect(utcHourIndex(text)).toBe(-1);
  });

  it("has no hour for a value that is not a text", () => {
    expect([undefined, null, 1_774_999_800_000, new Date()].map(utcHourIndex)).toEqual([-1, -1, -1, -1]);
  });

  it.each([
    // Near the canonical form: these take the parser's answer, whatever it is.
    "2026-03-31T23:30:00.Z",
    "2026-03-31T23:30:00.1234567890Z",
    "2026-03-31T23:30:60Z",
    "2026-03-31T23:60:00Z",
    "2026-03-31t23:30:00Z",
    "2026-03-31T23:30:00z",
    "2026-03-31 23:30:00Z",
    "2026-3-31T23:30:00Z",
    "２０２６-03-31T23:30:00Z",
  ])("%s is read as the date parser reads it", (text) => {
    const index = utcHourIndex(text);
    expect(index < 0 ? null : hourKeyText(index, 13)).toBe(parsedHourKey(text));
  });

  it("orders hours as time and cuts keys for each period", () => {
    const hours = ["0000-01-01T00:00:00Z", "2025-12-31T23:00:00Z", "2026-01-01T00:00:00Z", "2026-01-01T01:00:00Z", "2026-02-01T00:00:00Z"].map(
      utcHourIndex,
    );
    expect([...hours].sort((a, b) => a - b)).toEqual(hours);
    const index = utcHourIndex("2026-03-31T23:30:00Z");
    expect([13, 10, 4].map((length) => hourKeyText(index, length))).toEqual(["2026-03-31T23", "2026-03-31", "2026"]);
  });
});
