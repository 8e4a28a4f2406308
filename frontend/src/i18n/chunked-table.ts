// Feature text tables whose translations travel in each locale's chunk. The English table (and
// the Canadian English overrides) stay with the feature; every other locale's texts arrive with
// that locale's shared tables, are checked against the English ones, and are read from here.

import { keySetProblems } from "./integrity";
import { DEFAULT_LOCALE, SUPPORTED_LOCALES } from "./locales";
import { canadianTable } from "./canadian-spelling";

/** One locale's texts of every chunked table, by table id. */
export type LocaleFeatureTexts = Readonly<Record<string, Readonly<Record<string, string>>>>;

export interface ChunkedTable<Key extends string> {
  /** The table's name inside a locale chunk. */
  readonly id: string;
  /** The table's name in problem reports. */
  readonly label: string;
  readonly english: Readonly<Record<Key, string>>;
  /** Canadian English: the English texts with that locale's own entries over them. */
  readonly canadian: Readonly<Record<Key, string>>;
}

const defined = new Map<string, ChunkedTable<string>>();
const loaded = new Map<string, LocaleFeatureTexts>();

/** A chunked table's description, not yet declared. */
export function chunkedTable<Key extends string>(
  id: string,
  label: string,
  english: Readonly<Record<Key, string>>,
  canadianOverrides?: Readonly<Partial<Record<Key, string>>>,
): ChunkedTable<Key> {
  return { id, label, english, canadian: canadianTable({ ...english, ...canadianOverrides }) };
}

/** Declares a chunked table; every locale chunk must then hold its texts. */
export function defineChunkedTable<Key extends string>(
  id: string,
  label: string,
  english: Readonly<Record<Key, string>>,
  canadianOverrides?: Readonly<Partial<Record<Key, string>>>,
): ChunkedTable<Key> {
  const existing = defined.get(id);
  if (existing !== undefined && existing.english !== english) throw new Error(`Two text tables named ${id}`);
  const table = chunkedTable(id, label, english, canadianOverrides);
  defined.set(id, table as ChunkedTable<string>);
  return table;
}

/** Every chunked table declared so far. */
export function chunkedTables(): ChunkedTable<string>[] {
  return [...defined.values()];
}

/** Problems of one locale's chunked texts against every declared table. */
export function chunkedTextProblems(
  locale: string,
  texts: LocaleFeatureTexts | undefined,
  tables: readonly ChunkedTable<string>[] = chunkedTables(),
): string[] {
  return tables.flatMap((table) => {
    const own = texts !== undefined && Object.hasOwn(texts, table.id) ? texts[table.id] : undefined;
    if (own === undefined) return [`${table.label} (${locale}): no texts`];
    return keySetProblems(table.label, locale, Object.keys(table.english), own, { englishTexts: table.english });
  });
}

/** Keeps a checked locale chunk's texts for the lookups. */
export function storeChunkedTexts(locale: string, texts: LocaleFeatureTexts): void {
  loaded.set(locale, texts);
}

/** The table's texts in the locale: English for both English locales, else the loaded chunk's, else English. */
export function chunkedEntry<Key extends string>(table: ChunkedTable<Key>, locale: string): Readonly<Record<Key, string>> {
  if (locale === "en-CA") return table.canadian;
  const texts = loaded.get(locale);
  const own = texts !== undefined && Object.hasOwn(texts, table.id) ? texts[table.id] : undefined;
  return (own as Readonly<Record<Key, string>> | undefined) ?? table.english;
}

/** One text of the table in the locale. */
export function chunkedText<Key extends string>(table: ChunkedTable<Key>, locale: string, key: Key): string {
  return chunkedEntry(table, locale)[key];
}

/** The interface locale a code names in any letter case, else the first of its language, else English. */
export function matchLocale(code: string): string {
  const lower = code.toLowerCase();
  const exact = SUPPORTED_LOCALES.find((locale) => locale.toLowerCase() === lower);
  if (exact !== undefined) return exact;
  const language = lower.split("-")[0];
  return SUPPORTED_LOCALES.find((locale) => locale.toLowerCase().split("-")[0] === language) ?? DEFAULT_LOCALE;
}

/** The table's texts for a code written in any letter case, or only a language ("ZH", "pt"). */
export function chunkedRow<Key extends string>(table: ChunkedTable<Key>, code: string): Readonly<Record<Key, string>> {
  return chunkedEntry(table, matchLocale(code));
}
