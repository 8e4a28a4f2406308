// Date and number formats kept per locale and options: building one is far dearer than using it,
// and the chart (some sixty labels) and the log (a date on every row, redrawn every few seconds)
// would otherwise build them on every render.

import { figureLocale } from "../../lib/figures";

const dateFormats = new Map<string, Intl.DateTimeFormat>();
const numberFormats = new Map<string, Intl.NumberFormat>();

function kept<F>(formats: Map<string, F>, locale: string, options: object, build: () => F): F {
  const key = `${locale}\u0000${JSON.stringify(options)}`;
  let found = formats.get(key);
  if (found === undefined) {
    found = build();
    formats.set(key, found);
  }
  return found;
}

/** The locale's date format with these options, in Western digits (built once, then kept). */
export const dateFormat = (locale: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat =>
  kept(dateFormats, locale, options, () => new Intl.DateTimeFormat(figureLocale(locale), options));

/** The locale's number format with these options, in Western digits (built once, then kept). */
export const numberFormat = (locale: string, options: Intl.NumberFormatOptions = {}): Intl.NumberFormat =>
  kept(numberFormats, locale, options, () => new Intl.NumberFormat(figureLocale(locale), options));
