// Integrity of the text tables: every locale holds the key sets the English tables define, every
// positional translation list has one entry per name, every text is non-empty and carries the
// same placeholders as its English text. Run by the build over all tables, and at run time when a
// locale's tables load.

import type { Locale } from "./locales";
import { pluralProblems } from "./plural-rules";
import { ENGLISH_KEYS, englishTables, type LocaleTables } from "./tables";

/** Locales whose settings table holds one key more than English: their own word for saving. */
const SETTINGS_EXTRA_KEYS: Readonly<Partial<Record<Locale, readonly string[]>>> = {
  fa: ["save"],
  "zh-CN": ["save"],
};

/** `{name}` and `{{name}}` placeholders as written, so a single brace never stands in for a double one. */
const PLACEHOLDERS = /\{\{[A-Za-z0-9_]+\}\}|\{[A-Za-z0-9_]+\}/g;

/** The distinct placeholders of a text, sorted. */
export function placeholderNames(text: string): string[] {
  return [...new Set(text.match(PLACEHOLDERS) ?? [])].sort();
}

/** Problems of one translated text against its English text: empty, or other placeholders. */
export function textProblems(table: string, locale: string, key: string, english: string, text: string): string[] {
  if (text.trim() === "") return [`${table} (${locale}): key "${key}" is empty`];
  const expected = placeholderNames(english);
  const actual = placeholderNames(text);
  if (expected.join(" ") === actual.join(" ")) return [];
  return [`${table} (${locale}): key "${key}" has placeholders [${actual.join(", ")}], English has [${expected.join(", ")}]`];
}

interface KeySetRule {
  /** Keys English lacks that the locale may hold. */
  extra?: readonly string[];
  /** The locale may hold fewer keys than English (its own entries only). */
  subset?: boolean;
  /** The English texts: each text must carry the same placeholders as its English one. */
  englishTexts?: Readonly<Record<string, string>>;
}

/** Differences between a locale's keys and the English ones, as readable lines. */
export function keySetProblems(
  table: string,
  locale: string,
  english: readonly string[],
  actual: Readonly<Record<string, unknown>>,
  rule: KeySetRule = {},
): string[] {
  const problems: string[] = [];
  const allowed = new Set([...english, ...(rule.extra ?? [])]);
  const keys = Object.keys(actual);
  for (const key of keys) {
    if (!allowed.has(key)) problems.push(`${table} (${locale}): key "${key}" is not in the English table`);
    else if (typeof actual[key] !== "string") problems.push(`${table} (${locale}): key "${key}" is not a text`);
    else if (rule.englishTexts !== undefined && Object.hasOwn(rule.englishTexts, key)) {
      problems.push(...textProblems(table, locale, key, rule.englishTexts[key]!, actual[key] as string));
    } else if ((actual[key] as string).trim() === "") problems.push(`${table} (${locale}): key "${key}" is empty`);
  }
  if (!rule.subset) {
    const present = new Set(keys);
    for (const key of [...english, ...(rule.extra ?? [])]) {
      if (!present.has(key)) problems.push(`${table} (${locale}): key "${key}" is missing`);
    }
  }
  return problems;
}

/** Every problem of one locale's shared tables. */
export function localeTableProblems(locale: Locale, tables: LocaleTables): string[] {
  const english = locale === "en-US" || locale === "en-CA";
  const texts = (table: keyof LocaleTables) => englishTables[table] as Readonly<Record<string, string>>;
  return [
    ...keySetProblems("general", locale, ENGLISH_KEYS.general, tables.general, { subset: !english, englishTexts: texts("general") }),
    ...keySetProblems("settings", locale, ENGLISH_KEYS.settings, tables.settings, {
      extra: SETTINGS_EXTRA_KEYS[locale] ?? [],
      englishTexts: texts("settings"),
    }),
    ...keySetProblems("transaction", locale, ENGLISH_KEYS.transaction, tables.transaction, { englishTexts: texts("transaction") }),
    ...keySetProblems("status labels", locale, ENGLISH_KEYS.statusLabels, tables.statusLabels, { englishTexts: texts("statusLabels") }),
    ...(tables.paymentProgress === undefined
      ? []
      : keySetProblems("payment progress", locale, ENGLISH_KEYS.paymentProgress, tables.paymentProgress, {
          englishTexts: texts("paymentProgress"),
        })),
    ...keySetProblems("tiers", locale, ENGLISH_KEYS.tiers, tables.tiers, { englishTexts: texts("tiers") }),
    ...keySetProblems("unit words", locale, ENGLISH_KEYS.units, tables.units, { englishTexts: texts("units") }),
    ...pluralProblems(locale, tables.plurals, ENGLISH_KEYS.plurals),
  ];
}

/** One table of one locale whose texts equal the English ones, for review. */
export interface IdenticalEntries {
  table: string;
  locale: string;
  keys: string[];
}

/** The keys whose text equals the English text; the two English locales are not reported. */
export function identicalKeys(english: Readonly<Record<string, string>>, actual: Readonly<Record<string, unknown>>): string[] {
  return Object.keys(actual).filter((key) => Object.hasOwn(english, key) && actual[key] === english[key]);
}

function isEnglishLocale(locale: string): boolean {
  return locale === "en-US" || locale === "en-CA";
}

/** Entries of one locale's shared tables identical to English. */
export function localeTableIdentical(locale: Locale, tables: LocaleTables): IdenticalEntries[] {
  if (isEnglishLocale(locale)) return [];
  const shared: Array<[string, keyof LocaleTables]> = [
    ["general", "general"],
    ["settings", "settings"],
    ["transaction", "transaction"],
    ["status labels", "statusLabels"],
    ["payment progress", "paymentProgress"],
    ["tiers", "tiers"],
    ["unit words", "units"],
  ];
  return shared
    .map(([table, member]) => ({
      table,
      locale,
      keys: identicalKeys(englishTables[member] as Record<string, string>, (tables[member] ?? {}) as Record<string, unknown>),
    }))
    .filter((entry) => entry.keys.length > 0);
}

/** Entries of a feature table identical to English, per locale. */
export function featureTableIdentical(table: FeatureTextTable): IdenticalEntries[] {
  const asRecord = (texts: unknown): Record<string, unknown> =>
    table.kind === "positional"
      ? Object.fromEntries(table.names.map((name, index) => [name, (texts as readonly unknown[])[index]]))
      : (texts as Record<string, unknown>);
  const english = table.locales["en-US"];
  if (english === undefined) return [];
  const englishRecord = asRecord(english) as Record<string, string>;
  return Object.entries(table.locales)
    .filter(([locale, texts]) => texts !== undefined && !isEnglishLocale(locale))
    .map(([locale, texts]) => ({ table: table.label, locale, keys: identicalKeys(englishRecord, asRecord(texts)) }))
    .filter((entry) => entry.keys.length > 0);
}

/** Stops with every problem at once when a locale's shared tables are incomplete. */
export function assertLocaleTables(locale: Locale, tables: LocaleTables): void {
  const problems = localeTableProblems(locale, tables);
  if (problems.length > 0) throw new Error(`Incomplete translations: ${locale}\n${problems.join("\n")}`);
}

/** A feature table of texts addressed by position, with the names that give each position its meaning. */
export interface PositionalTextTable {
  readonly kind: "positional";
  /** The word in the run-time failure, e.g. "settings" gives "Incomplete settings translations: fr". */
  readonly label: string;
  readonly names: readonly string[];
  readonly locales: Readonly<Partial<Record<string, readonly string[]>>>;
}

/** A feature table of named texts; every locale holds exactly the English keys. */
export interface RecordTextTable {
  readonly kind: "record";
  readonly label: string;
  readonly locales: Readonly<Partial<Record<string, Readonly<Record<string, string>>>>>;
}

export type FeatureTextTable = PositionalTextTable | RecordTextTable;

/** Stops with "Incomplete <label> translations: <locale>" at the first list whose length is not the name count. */
export function assertPositionalTable(table: Omit<PositionalTextTable, "kind">): void {
  for (const [locale, texts] of Object.entries(table.locales)) {
    if (texts !== undefined && texts.length !== table.names.length) {
      throw new Error(`Incomplete ${table.label} translations: ${locale}`);
    }
  }
}

/** Stops with "Incomplete <label> translations: <locale>" at the first locale whose keys differ from English. */
export function assertRecordTable(table: Omit<RecordTextTable, "kind">): void {
  const english = table.locales["en-US"];
  if (english === undefined) throw new Error(`Incomplete ${table.label} translations: en-US`);
  const keys = Object.keys(english);
  for (const [locale, texts] of Object.entries(table.locales)) {
    if (texts !== undefined && keySetProblems(table.label, locale, keys, texts).length > 0) {
      throw new Error(`Incomplete ${table.label} translations: ${locale}`);
    }
  }
}

/** Every problem of one feature table. */
export function featureTableProblems(table: FeatureTextTable): string[] {
  if (table.kind === "positional") {
    const english = table.locales["en-US"];
    return Object.entries(table.locales).flatMap(([locale, texts]) => {
      if (texts === undefined) return [];
      if (texts.length !== table.names.length) return [`${table.label} (${locale}): ${texts.length} texts for ${table.names.length} names`];
      return texts.flatMap((text, index) =>
        typeof text !== "string"
          ? [`${table.label} (${locale}): "${table.names[index]}" is not a text`]
          : textProblems(table.label, locale, table.names[index]!, english?.[index] ?? "", text),
      );
    });
  }
  const english = table.locales["en-US"];
  if (english === undefined) return [`${table.label}: no English texts`];
  return Object.entries(table.locales).flatMap(([locale, texts]) =>
    texts === undefined ? [] : keySetProblems(table.label, locale, Object.keys(english), texts, { englishTexts: english }),
  );
}
