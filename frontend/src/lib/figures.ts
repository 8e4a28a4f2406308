// Figures in one digit system. BTC figures are written in the "en-US" number format, so every other
// figure beside them (sats, fiat values, counts, dates and times) is written in Western digits too,
// with the locale's own grouping, separators and order: Arabic and Persian would otherwise mix
// "0.049995 BTC" with "٤٬٩٩٩٬٥٠٠ sats" on one card.

import { localeWith, numberFormat } from "./intl-formats";

/** The locale tag for number and date formats: the locale with Western digits. */
export function figureLocale(locale: string): string {
  return localeWith(locale, { numberingSystem: "latn" });
}

/** An integer (sats, a count) in the locale's grouping, in Western digits. */
export function groupedInteger(value: bigint | number, locale: string): string {
  return numberFormat(figureLocale(locale), { maximumFractionDigits: 0 }).format(value);
}
