// The tables of each locale. English is part of the application; every other locale is a chunk
// of its own (its shared tables and the texts of the chunked feature tables), loaded when first
// chosen and checked as it arrives.

import { chunkedTextProblems, storeChunkedTexts, type LocaleFeatureTexts } from "./chunked-table";
import { localeTableProblems } from "./integrity";
import { DEFAULT_LOCALE, type Locale } from "./locales";
import { englishTables, type LocaleTables } from "./tables";

/** A locale chunk. Canadian English has no feature texts: it reads the English ones. */
export type TablesModule = { tables: LocaleTables; features?: LocaleFeatureTexts };

// One chunk per locale, named after the lower-case locale code.
const LOADERS: Readonly<Record<Exclude<Locale, "en-US">, () => Promise<TablesModule>>> = {
  "en-CA": () => import("./locales/en-ca"),
  fr: () => import("./locales/fr"),
  "fr-CA": () => import("./locales/fr-ca"),
  de: () => import("./locales/de"),
  it: () => import("./locales/it"),
  es: () => import("./locales/es"),
  "pt-BR": () => import("./locales/pt-br"),
  ru: () => import("./locales/ru"),
  hi: () => import("./locales/hi"),
  ja: () => import("./locales/ja"),
  ko: () => import("./locales/ko"),
  id: () => import("./locales/id"),
  vi: () => import("./locales/vi"),
  tr: () => import("./locales/tr"),
  nl: () => import("./locales/nl"),
  pl: () => import("./locales/pl"),
  fa: () => import("./locales/fa"),
  "zh-CN": () => import("./locales/zh-cn"),
  ar: () => import("./locales/ar"),
};

const loaded = new Map<Locale, LocaleTables>([[DEFAULT_LOCALE, englishTables]]);
const pending = new Map<Locale, Promise<LocaleTables>>();

/** The locale's tables once loaded, else undefined. */
export function loadedTables(locale: Locale): LocaleTables | undefined {
  return loaded.get(locale);
}

/** The locale's tables if loaded, else the English ones. */
export function tablesFor(locale: Locale): LocaleTables {
  return loaded.get(locale) ?? englishTables;
}

/** Every problem of a locale chunk: its shared tables and its texts of each chunked feature table. */
export function localeChunkProblems(locale: Locale, chunk: TablesModule): string[] {
  return [...localeTableProblems(locale, chunk.tables), ...(locale === "en-CA" ? [] : chunkedTextProblems(locale, chunk.features))];
}

type Loader = (locale: Exclude<Locale, "en-US">) => Promise<TablesModule>;
let loadChunk: Loader = (locale) => LOADERS[locale]();

/** Replaces the chunk loader (tests: a chunk that fails or arrives incomplete); returns the previous one. */
export function replaceChunkLoader(loader: Loader): Loader {
  const previous = loadChunk;
  loadChunk = loader;
  return previous;
}

/** Loads and checks a locale's tables once; rejects when the chunk fails or its tables are incomplete. */
export function loadLocaleTables(locale: Locale): Promise<LocaleTables> {
  const ready = loaded.get(locale);
  if (ready !== undefined) return Promise.resolve(ready);
  let request = pending.get(locale);
  if (request === undefined) {
    request = loadChunk(locale as Exclude<Locale, "en-US">)
      .then((chunk) => {
        const problems = localeChunkProblems(locale, chunk);
        if (problems.length > 0) throw new Error(`Incomplete translations: ${locale}\n${problems.join("\n")}`);
        storeChunkedTexts(locale, chunk.features ?? {});
        loaded.set(locale, chunk.tables);
        return chunk.tables;
      })
      .finally(() => pending.delete(locale));
    pending.set(locale, request);
  }
  return request;
}
