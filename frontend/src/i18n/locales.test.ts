import { describe, expect, it } from "vitest";
import { LOCALE_LABELS, LOCALE_STORAGE_KEY, SUPPORTED_LOCALES, readStoredLocale, textDirection, writeStoredLocale } from "./locales";

const failing = () => {
  throw new Error("storage disabled");
};

describe("locales", () => {
  it("lists the twenty locales in picker order, each with its label", () => {
    expect(SUPPORTED_LOCALES).toHaveLength(20);
    expect(SUPPORTED_LOCALES.slice(0, 3)).toEqual(["en-US", "en-CA", "fr"]);
    expect(SUPPORTED_LOCALES.at(-1)).toBe("ar");
    expect(Object.keys(LOCALE_LABELS)).toEqual([...SUPPORTED_LOCALES]);
    expect(LOCALE_LABELS.ar).toBe("Arabic — العربية");
    expect(LOCALE_LABELS["fr-CA"]).toBe("French (Canada) — Français (Canada)");
  });

  it("writes only Persian and Arabic right to left", () => {
    expect(SUPPORTED_LOCALES.filter((locale) => textDirection(locale) === "rtl")).toEqual(["fa", "ar"]);
  });

  it.each([
    ["a stored locale", () => ({ getItem: (key: string) => (key === LOCALE_STORAGE_KEY ? "pt-BR" : null) }), "pt-BR"],
    ["nothing stored", () => ({ getItem: () => null }), "en-US"],
    ["an unknown value", () => ({ getItem: () => "xx" }), "en-US"],
    ["no storage", () => undefined, "en-US"],
    ["storage that cannot be reached", failing, "en-US"],
    ["a read that throws", () => ({ getItem: failing }), "en-US"],
  ])("reading with %s gives %s", (_case, storage, expected) => {
    expect(readStoredLocale(storage)).toBe(expected);
  });

  it("writes the code under its key and survives a storage that refuses", () => {
    const written = new Map<string, string>();
    writeStoredLocale("ko", () => ({ setItem: (key: string, value: string) => void written.set(key, value) }));
    expect([...written]).toEqual([[LOCALE_STORAGE_KEY, "ko"]]);
    expect(() => writeStoredLocale("ko", failing)).not.toThrow();
    expect(() => writeStoredLocale("ko", () => ({ setItem: failing }))).not.toThrow();
  });
});
