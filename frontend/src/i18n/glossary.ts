// Each locale's glossary: the terms that matter (money, secrets, states of a payment, register),
// the one word chosen for each, and the alternatives that must not appear in that locale's texts
// because a reader would take them for another idea or for another voice. The build's table check
// and the table tests refuse a locale text that holds a forbidden alternative.

import type { Locale } from "./locales";

export interface GlossaryTerm {
  /** The idea, in English. */
  readonly term: string;
  /** The locale's word for it. */
  readonly use: string;
  /** Words that must not stand for it (or that belong to another idea) anywhere in the locale. */
  readonly avoid?: readonly string[];
}

export type Glossary = readonly GlossaryTerm[];

/** A regional variant's glossary: its base language's, with the terms the region words otherwise in their place. */
export function variantGlossary(base: Glossary, own: Glossary): Glossary {
  const replaced = new Map(own.map((entry) => [entry.term, entry]));
  const baseTerms = new Set(base.map((entry) => entry.term));
  return [...base.map((entry) => replaced.get(entry.term) ?? entry), ...own.filter((entry) => !baseTerms.has(entry.term))];
}

/** Scripts written without spaces between words, or with words joined to their particles and prefixes: matched anywhere. */
const UNSPACED: ReadonlySet<string> = new Set<Locale>(["ja", "ko", "zh-CN", "ar", "fa"]);

function pattern(locale: string, word: string): RegExp {
  const escaped = word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  if (UNSPACED.has(locale)) return new RegExp(escaped, "iu");
  return new RegExp(`(?<![\\p{L}\\p{M}\\p{N}])${escaped}(?![\\p{L}\\p{M}\\p{N}])`, "iu");
}

/** One text of a locale and where it lives ("settings securityHold"). */
export type LocatedText = readonly [where: string, text: string];

/** Every text of the locale that holds a forbidden alternative of one of its glossary terms. */
export function glossaryProblems(locale: string, glossary: Glossary, texts: Iterable<LocatedText>): string[] {
  const rules = glossary.flatMap((entry) => (entry.avoid ?? []).map((word) => ({ entry, word, test: pattern(locale, word) })));
  const problems: string[] = [];
  for (const [where, text] of texts) {
    for (const { entry, word, test } of rules) {
      if (test.test(text)) problems.push(`glossary (${locale}): ${where} says "${word}"; ${entry.term} is "${entry.use}"`);
    }
  }
  return problems;
}

/**
 * Every text of the locale that names a whole number of satoshis with another locale's unit word
 * ("sats" in a locale that says "сатоши", or the reverse): one screen must not say one and the next
 * the other. `unit` is the locale's own word (its unit table); `units` every locale's.
 */
export function unitWordProblems(locale: string, unit: string, units: Iterable<string>, texts: Iterable<LocatedText>): string[] {
  const others = [...new Set(units)].filter((word) => word !== unit).map((word) => ({ word, test: pattern(locale, word) }));
  const problems: string[] = [];
  for (const [where, text] of texts) {
    for (const { word, test } of others) {
      if (test.test(text)) problems.push(`unit word (${locale}): ${where} says "${word}"; the locale's unit is "${unit}"`);
    }
  }
  return problems;
}

/** Problems of the glossary itself: a chosen word that its own or another term forbids. */
export function glossaryConflicts(locale: string, glossary: Glossary): string[] {
  return glossaryProblems(
    locale,
    glossary,
    glossary.map((entry) => [`glossary term "${entry.term}"`, entry.use] as const),
  );
}

/**
 * English texts that a locale may render in more than one way, each with the reason (a grammatical
 * difference the English does not show: gender or case agreement with the noun the text stands beside).
 */
export type AllowedVariants = Readonly<Record<string, string>>;

/**
 * One idea, one wording: every English text that appears in more than one place must read the same
 * in each of them within a locale, unless the locale's allow-list names that English text.
 * `english` and `translated` are located by the same place names ("general verifyBackup").
 */
export function divergentTranslations(
  locale: string,
  english: Iterable<LocatedText>,
  translated: Iterable<LocatedText>,
  allowed: AllowedVariants = {},
): string[] {
  const source = new Map(english);
  const byEnglish = new Map<string, Map<string, string[]>>();
  for (const [where, text] of translated) {
    const original = source.get(where);
    if (original === undefined) continue;
    const renderings = byEnglish.get(original) ?? new Map<string, string[]>();
    renderings.set(text, [...(renderings.get(text) ?? []), where]);
    byEnglish.set(original, renderings);
  }
  const problems: string[] = [];
  for (const [original, renderings] of byEnglish) {
    if (renderings.size < 2 || Object.hasOwn(allowed, original)) continue;
    const listed = [...renderings].map(([text, places]) => `"${text}" (${places.join(", ")})`).join(" | ");
    problems.push(`one wording (${locale}): "${original}" is ${listed}`);
  }
  return problems;
}

/** Allow-list entries that no longer name a divergence: kept lists stay honest. */
export function staleAllowedVariants(
  english: Iterable<LocatedText>,
  translated: Iterable<LocatedText>,
  allowed: AllowedVariants,
): string[] {
  const divergent = new Set(
    divergentTranslations("", english, translated).map((problem) => problem.slice(problem.indexOf('"') + 1, problem.indexOf('" is '))),
  );
  return Object.keys(allowed).filter((original) => !divergent.has(original));
}

/** Spellings an English locale does not use: the British -ise forms and "enrolment" or "enrollment". */
export interface EnglishSpelling {
  /** Word stems the locale writes otherwise, matched at a word's start in any letter case ("authoris"). */
  readonly avoid: readonly string[];
  /** Texts a fixed wording keeps as they are (quoted elsewhere exactly as written). */
  readonly fixed?: readonly string[];
}

/** Every text of an English locale that holds a spelling the locale does not use. */
export function spellingProblems(locale: string, spelling: EnglishSpelling, texts: Iterable<LocatedText>): string[] {
  const fixed = new Set(spelling.fixed ?? []);
  const rules = spelling.avoid.map((stem) => ({ stem, test: new RegExp(`(?<![\\p{L}])${stem}`, "iu") }));
  const problems: string[] = [];
  for (const [where, text] of texts) {
    if (fixed.has(text)) continue;
    for (const { stem, test } of rules) if (test.test(text)) problems.push(`spelling (${locale}): ${where} says "${stem}…" in "${text}"`);
  }
  return problems;
}
