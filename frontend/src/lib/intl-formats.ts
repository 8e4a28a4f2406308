// The platform's number, date and collation formats, each made once per locale and options and
// kept: making one costs the engine up to a millisecond, and a form that writes its figures anew on
// every keystroke (an amount's fiat value, the rate's time) would otherwise make several per key.

/** Far above the locales, currencies and option sets the page uses; past it the store starts over. */
const MOST_KEPT = 256;
const kept = new Map<string, unknown>();

function keptOrMade<T>(kind: string, locale: string, options: object | undefined, make: () => T): T {
  const key = `${kind}\u0000${locale}\u0000${JSON.stringify(options ?? {})}`;
  const found = kept.get(key);
  if (found !== undefined) return found as T;
  // a locale or currency the platform refuses throws here, and nothing is kept
  const made = make();
  if (kept.size >= MOST_KEPT) kept.clear();
  kept.set(key, made);
  return made;
}

export function numberFormat(locale: string, options?: Intl.NumberFormatOptions): Intl.NumberFormat {
  return keptOrMade("number", locale, options, () => new Intl.NumberFormat(locale, options));
}

export function dateTimeFormat(locale: string, options?: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return keptOrMade("date", locale, options, () => new Intl.DateTimeFormat(locale, options));
}

export function collator(locale: string, options?: Intl.CollatorOptions): Intl.Collator {
  return keptOrMade("collator", locale, options, () => new Intl.Collator(locale, options));
}

/** The locale's tag with these extension keys (a numbering system, say); the tag itself when the platform refuses it. */
export function localeWith(locale: string, options: Intl.LocaleOptions): string {
  try {
    return keptOrMade("locale", locale, options, () => new Intl.Locale(locale, options).toString());
  } catch {
    return locale;
  }
}
