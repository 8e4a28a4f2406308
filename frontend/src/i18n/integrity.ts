// Integrity of the text tables: every locale holds the key sets the English tables define, and
// every positional translation list has one entry per name. Run by the build over all tables,
// and at run time when a locale's tables load.

import type { Locale } from "./locales";
import { ENGLISH_KEYS, type LocaleTables } from "./tables";

/** Locales whose settings table holds one key more than English: their own word for saving. */
const SETTINGS_EXTRA_KEYS: Readonly<Partial<Record<Locale, readonly string[]>>> = {
  fa: ["save"],
  "zh-CN": ["save"],
};

interface KeySetRule {
  /** Keys English lacks that the locale may hold. */
  extra?: readonly string[];
  /** The locale may hold fewer keys than English (its own entries only). */
  subset?: boolean;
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
  return [
    ...keySetProblems("general", locale, ENGLISH_KEYS.general, tables.general, { subset: !english }),
    ...keySetProblems("settings", locale, ENGLISH_KEYS.settings, tables.settings, { extra: SETTINGS_EXTRA_KEYS[locale] ?? [] }),
    ...keySetProblems("transaction", locale, ENGLISH_KEYS.transaction, tables.transaction),
    ...keySetProblems("status labels", locale, ENGLISH_KEYS.statusLabels, tables.statusLabels),
    ...(tables.paymentProgress === undefined
      ? []
      : keySetProblems("payment progress", locale, ENGLISH_KEYS.paymentProgress, tables.paymentProgress)),
    ...keySetProblems("tiers", locale, ENGLISH_KEYS.tiers, tables.tiers),
    ...keySetProblems("unit words", locale, ENGLISH_KEYS.units, tables.units),
  ];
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
    return Object.entries(table.locales).flatMap(([locale, texts]) =>
      texts === undefined || texts.length === table.names.length
        ? []
        : [`${table.label} (${locale}): ${texts.length} texts for ${table.names.length} names`],
    );
  }
  const english = table.locales["en-US"];
  if (english === undefined) return [`${table.label}: no English texts`];
  return Object.entries(table.locales).flatMap(([locale, texts]) =>
    texts === undefined ? [] : keySetProblems(table.label, locale, Object.keys(english), texts),
  );
}
