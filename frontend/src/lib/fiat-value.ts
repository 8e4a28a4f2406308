// Fiat values of Bitcoin amounts at a market rate in minor units per BTC. Sats to minor units:
// (sats × rate + 50,000,000) integer-divided by 100,000,000, halves rounded up; minor units to
// sats: (minor × 100,000,000 + rate / 2) integer-divided by the rate. Amounts are written with the
// currency's own number of fraction digits, every digit exact.

import { figureLocale } from "./figures";
import { numberFormat } from "./intl-formats";

export interface FiatRateEntry {
  currency: string;
  rateMinorPerBtc: string;
}

export const INVALID_CONVERSION = "invalid conversion input";

const SATS_PER_BTC = 100_000_000n;
const DIGITS = /^[0-9]+$/;

/** A rate text as an integer, or null when it is not a whole number above zero. */
export function positiveRate(rateMinorPerBtc: string | undefined): bigint | null {
  if (rateMinorPerBtc === undefined || !DIGITS.test(rateMinorPerBtc)) return null;
  const rate = BigInt(rateMinorPerBtc);
  return rate > 0n ? rate : null;
}

/** The rate of the currency as an integer, or null when none (or none usable) is known. */
export function rateFor(rates: readonly FiatRateEntry[] | undefined, currency: string): bigint | null {
  return positiveRate(rates?.find((rate) => rate.currency === currency)?.rateMinorPerBtc);
}

export function satsToFiatMinor(sats: bigint, rateMinorPerBtc: bigint): bigint {
  if (sats < 0n || rateMinorPerBtc <= 0n) throw new Error(INVALID_CONVERSION);
  return (sats * rateMinorPerBtc + SATS_PER_BTC / 2n) / SATS_PER_BTC;
}

export function fiatMinorToSats(minor: bigint, rateMinorPerBtc: bigint): bigint {
  if (minor < 0n || rateMinorPerBtc <= 0n) throw new Error(INVALID_CONVERSION);
  return (minor * SATS_PER_BTC + rateMinorPerBtc / 2n) / rateMinorPerBtc;
}

/** The number of minor digits the platform's currency formatting uses (0 for JPY and KRW). */
export function currencyMinorDigits(currency: string): number {
  return numberFormat("en-US", { style: "currency", currency }).resolvedOptions().maximumFractionDigits ?? 2;
}

/** Minor units as an amount text without grouping, with the given decimal separator. */
export function fiatMinorToText(minor: bigint, digits: number, decimalSeparator = "."): string {
  if (minor < 0n) throw new Error(INVALID_CONVERSION);
  if (digits === 0) return minor.toString();
  const scale = 10n ** BigInt(digits);
  return `${minor / scale}${decimalSeparator}${(minor % scale).toString().padStart(digits, "0")}`;
}

/** Minor units as a currency amount of the locale; throws on a code the platform does not know. */
export function formatFiat(minor: bigint, currency: string, locale: string): string {
  const digits = currencyMinorDigits(currency);
  const format = numberFormat(figureLocale(locale), { style: "currency", currency, minimumFractionDigits: digits, maximumFractionDigits: digits });
  // The decimal text keeps every digit of large amounts exact; the platform formats it for the locale.
  return format.format(fiatMinorToText(minor, digits) as unknown as number);
}

/** The value of sats (a non-negative integer) as a currency text of the locale; null without a rate. */
export function fiatValueText(
  sats: bigint,
  rates: readonly FiatRateEntry[] | undefined,
  currency: string,
  locale: string,
): string | null {
  const rate = rateFor(rates, currency);
  if (rate === null || sats < 0n) return null;
  try {
    return formatFiat(satsToFiatMinor(sats, rate), currency, locale);
  } catch {
    return null;
  }
}
