// Plural forms: each locale gives one text per plural category its language distinguishes
// ("1 day", "2 days"; Arabic six forms, Russian and Polish four), and the platform's plural
// rules choose the category for a count (`pluralText` in the lookups).

import type { Locale } from "./locales";

/** One counted phrase: a text per plural category, `{n}` standing for the count. */
export type PluralForms = Readonly<Partial<Record<Intl.LDMLPluralRule, string>>>;

/** The categories each locale's counted phrases hold, in the order the tables write them. */
export const PLURAL_CATEGORIES: Readonly<Record<Locale, readonly Intl.LDMLPluralRule[]>> = {
  "en-US": ["one", "other"],
  "en-CA": ["one", "other"],
  fr: ["one", "many", "other"],
  "fr-CA": ["one", "many", "other"],
  de: ["one", "other"],
  it: ["one", "many", "other"],
  es: ["one", "many", "other"],
  "pt-BR": ["one", "many", "other"],
  ru: ["one", "few", "many", "other"],
  hi: ["one", "other"],
  ja: ["other"],
  ko: ["other"],
  id: ["other"],
  vi: ["other"],
  tr: ["one", "other"],
  nl: ["one", "other"],
  pl: ["one", "few", "many", "other"],
  fa: ["one", "other"],
  "zh-CN": ["other"],
  ar: ["zero", "one", "two", "few", "many", "other"],
};

const rules = new Map<Locale, Intl.PluralRules>();

/** Counts a locale words otherwise than the platform's rules say: Brazilian usage puts zero with the plural ("0 dias"). */
const OWN_CATEGORIES: Partial<Record<Locale, ReadonlyMap<number, Intl.LDMLPluralRule>>> = {
  "pt-BR": new Map([[0, "other"]]),
};

/** The plural category of a count in the locale. */
export function pluralCategory(locale: Locale, count: number): Intl.LDMLPluralRule {
  const own = OWN_CATEGORIES[locale]?.get(count);
  if (own !== undefined) return own;
  let rule = rules.get(locale);
  if (rule === undefined) {
    rule = new Intl.PluralRules(locale);
    rules.set(locale, rule);
  }
  return rule.select(count);
}

/** The form for a count; a category the table lacks (an older rule set) takes the "other" form. */
export function pluralForm(locale: Locale, forms: PluralForms, count: number): string {
  const category = pluralCategory(locale, count);
  return (Object.hasOwn(forms, category) ? forms[category] : undefined) ?? forms.other ?? "";
}

/** Categories that exactly one whole number selects in the locale (Arabic zero, one and two; English one). */
function singleNumberCategories(locale: Locale): Set<Intl.LDMLPluralRule> {
  const seen = new Map<Intl.LDMLPluralRule, number>();
  for (let count = 0; count <= 1000; count++) {
    const category = pluralCategory(locale, count);
    seen.set(category, (seen.get(category) ?? 0) + 1);
  }
  return new Set([...seen].filter(([, times]) => times === 1).map(([category]) => category));
}

const PLACEHOLDERS = /\{\{?[A-Za-z0-9_]+\}?\}/g;

/**
 * Problems of one locale's counted phrases: every word of the English table, exactly the
 * locale's categories, no empty text, and `{n}` as the only placeholder. A form may leave the
 * count out only where a single number selects it ("ساعتين" says two by itself).
 */
export function pluralProblems(locale: Locale, plurals: Readonly<Record<string, PluralForms>> | undefined, words: readonly string[]): string[] {
  if (plurals === undefined) return [`plural forms (${locale}): none`];
  const problems: string[] = [];
  const wanted = PLURAL_CATEGORIES[locale];
  const single = singleNumberCategories(locale);
  for (const word of Object.keys(plurals)) {
    if (!words.includes(word)) problems.push(`plural forms (${locale}): "${word}" is not in the English table`);
  }
  for (const word of words) {
    const forms = Object.hasOwn(plurals, word) ? plurals[word] : undefined;
    if (forms === undefined) {
      problems.push(`plural forms (${locale}): "${word}" is missing`);
      continue;
    }
    const held = Object.keys(forms);
    const absent = wanted.filter((category) => !held.includes(category));
    const extra = held.filter((category) => !(wanted as readonly string[]).includes(category));
    if (absent.length > 0) problems.push(`plural forms (${locale}): "${word}" lacks ${absent.join(", ")}`);
    if (extra.length > 0) problems.push(`plural forms (${locale}): "${word}" has ${extra.join(", ")}, which the language does not use`);
    for (const category of held) {
      const text = (forms as Record<string, unknown>)[category];
      if (typeof text !== "string" || text.trim() === "") {
        problems.push(`plural forms (${locale}): "${word}" ${category} is empty`);
        continue;
      }
      const names = [...new Set(text.match(PLACEHOLDERS) ?? [])];
      if (names.some((name) => name !== "{n}")) problems.push(`plural forms (${locale}): "${word}" ${category} has placeholders other than {n}`);
      else if (names.length === 0 && !single.has(category as Intl.LDMLPluralRule)) {
        problems.push(`plural forms (${locale}): "${word}" ${category} leaves out {n}`);
      }
    }
  }
  return problems;
}
