// @vitest-environment jsdom
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastStore } from "../lib/toast-store";
import { authenticatorTable } from "./authenticator-text";
import { chunkedEntry, chunkedTextProblems, chunkedTable, matchLocale } from "./chunked-table";
import { LocaleState, useLocale } from "./locale-context";
import { LOCALE_STORAGE_KEY, type Locale } from "./locales";
import { passwordTable, passwordText } from "./password-text";
import { loadedTables, loadLocaleTables, replaceChunkLoader, type TablesModule } from "./registry";
import { englishCopy } from "./tables";

let controls: ReturnType<typeof useLocale> | null = null;
function Probe() {
  controls = useLocale();
  return (
    <p data-testid="probe" data-locale={controls.locale}>
      {passwordText(controls.locale, "match")}
    </p>
  );
}

const activeLocale = () => screen.getByTestId("probe").dataset.locale;
const toastTitles = () => toastStore.getState().toasts.filter((toast) => toast.open).map((toast) => toast.title);

let restoreLoader: ReturnType<typeof replaceChunkLoader> | null = null;

beforeEach(() => {
  localStorage.clear();
  toastStore.dismiss();
  controls = null;
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  if (restoreLoader !== null) replaceChunkLoader(restoreLoader);
  restoreLoader = null;
  vi.restoreAllMocks();
});

describe("locale chunks", () => {
  it("the feature texts arrive with the chunk, before the locale becomes active", async () => {
    expect(passwordText("de", "match")).toBe(passwordTable.english.match);
    render(
      <LocaleState identity={null} preferredLanguage={undefined}>
        <Probe />
      </LocaleState>,
    );
    act(() => controls!.setLocale("de"));
    await waitFor(() => expect(activeLocale()).toBe("de"));
    expect(screen.getByTestId("probe").textContent).toBe("Passwörter stimmen überein");
  });

  it("French (Canada) reads the French texts with its own entries over them", async () => {
    await Promise.all([loadLocaleTables("fr"), loadLocaleTables("fr-CA")]);
    const french = chunkedEntry(authenticatorTable, "fr");
    const canadian = chunkedEntry(authenticatorTable, "fr-CA");
    expect(canadian.scanTitle).toBe("1. Balayer avec une application d’authentification");
    expect(french.scanTitle).toBe("1. Scanner avec une application d’authentification");
    expect(canadian.title).toBe(french.title);
    expect(Object.keys(canadian)).toEqual(Object.keys(authenticatorTable.english));
  });

  it("Canadian English reads the English feature texts with its own entries over them", () => {
    const table = chunkedTable("test-canadian", "test", { a: "Color", b: "Save" }, { a: "Colour" });
    expect(chunkedEntry(table, "en-CA")).toEqual({ a: "Colour", b: "Save" });
    expect(chunkedEntry(table, "en-US")).toEqual({ a: "Color", b: "Save" });
    expect(chunkedEntry(table, "xx")).toEqual({ a: "Color", b: "Save" });
  });

  it.each([
    ["FR-ca", "fr-CA"],
    ["zh", "zh-CN"],
    ["pt", "pt-BR"],
    ["en", "en-US"],
    ["xx-YY", "en-US"],
    ["de", "de"],
  ])("the code %s names the locale %s", (code, locale) => {
    expect(matchLocale(code)).toBe(locale);
  });

  it("a chunk lacking a table, a key or a placeholder is refused", () => {
    const table = chunkedTable("test-refused", "sample", { a: "A {n}", b: "B" });
    const only = [table];
    expect(chunkedTextProblems("it", {}, only)).toEqual(["sample (it): no texts"]);
    expect(chunkedTextProblems("it", { "test-refused": { a: "A {n}" } }, only)).toEqual(['sample (it): key "b" is missing']);
    expect(chunkedTextProblems("it", { "test-refused": { a: "A", b: "B" } }, only)).toEqual([
      'sample (it): key "a" has placeholders [], English has [{n}]',
    ]);
  });

  const brokenChunks: Array<[string, Locale, () => Promise<TablesModule>]> = [
    ["fails to load", "ko", () => Promise.reject(new TypeError("Failed to fetch dynamically imported module"))],
    ["lacks a feature table", "pl", () => Promise.resolve({ tables: englishCopy(), features: {} })],
    [
      "lacks a shared key",
      "tr",
      async () => {
        const tables = englishCopy();
        const { txRetry: _dropped, ...transaction } = tables.transaction;
        return { tables: { ...tables, transaction: transaction as typeof tables.transaction }, features: {} };
      },
    ],
  ];

  it.each(brokenChunks)("a chunk that %s leaves the current locale and shows the failure text", async (_case, locale, loader) => {
    await loadLocaleTables("fr");
    localStorage.setItem(LOCALE_STORAGE_KEY, "fr");
    render(
      <LocaleState identity={null} preferredLanguage={undefined}>
        <Probe />
      </LocaleState>,
    );
    await waitFor(() => expect(activeLocale()).toBe("fr"));
    restoreLoader = replaceChunkLoader(loader);
    act(() => controls!.setLocale(locale));
    await waitFor(() => expect(toastTitles()).toEqual([`Incomplete settings translations: ${locale}`]));
    expect(activeLocale()).toBe("fr");
    expect(document.documentElement.lang).toBe("fr");
    expect(screen.getByTestId("probe").textContent).toBe("Les mots de passe correspondent");
    expect(loadedTables(locale)).toBeUndefined();

    // Asked again once the chunk is sound, the locale loads.
    replaceChunkLoader(restoreLoader!);
    restoreLoader = null;
    act(() => controls!.setLocale(locale));
    await waitFor(() => expect(activeLocale()).toBe(locale));
  });
});
