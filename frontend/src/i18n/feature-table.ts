// Lookup in a feature's own small text table: the active locale's entry, else the English one.

export type FeatureTable<Entry> = Readonly<Partial<Record<string, Entry>>> & { readonly "en-US": Entry };

export function localeEntry<Entry>(table: FeatureTable<Entry>, locale: string): Entry {
  const own = Object.hasOwn(table, locale) ? table[locale] : undefined;
  return own ?? table["en-US"];
}
