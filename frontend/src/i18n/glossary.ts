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

/** Problems of the glossary itself: a chosen word that its own or another term forbids. */
export function glossaryConflicts(locale: string, glossary: Glossary): string[] {
  return glossaryProblems(
    locale,
    glossary,
    glossary.map((entry) => [`glossary term "${entry.term}"`, entry.use] as const),
  );
}
