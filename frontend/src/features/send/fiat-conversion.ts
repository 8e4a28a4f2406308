// Conversions between sats and fiat minor units at a rate in minor units per BTC, halves rounded up.

import { SATS_PER_BTC } from "./amounts";

export const INVALID_CONVERSION = "invalid conversion input";

/** The fiat currencies offered for entry, in the selector's order after "BTC". */
export const ENTRY_FIAT_CURRENCIES = ["EUR", "USD", "JPY", "CNY", "CAD", "CHF", "AUD", "INR", "BRL", "NZD", "SGD", "KRW"] as const;
export type EntryFiatCurrency = (typeof ENTRY_FIAT_CURRENCIES)[number];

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
  return new Intl.NumberFormat("en-US", { style: "currency", currency }).resolvedOptions().maximumFractionDigits ?? 2;
}

/** Minor units as an amount text without grouping, with the locale's decimal separator. */
export function fiatMinorToText(minor: bigint, digits: number, decimalSeparator = "."): string {
  if (minor < 0n) throw new Error(INVALID_CONVERSION);
  if (digits === 0) return minor.toString();
  const scale = 10n ** BigInt(digits);
  return `${minor / scale}${decimalSeparator}${(minor % scale).toString().padStart(digits, "0")}`;
}

/** A service fee cap in pence in another currency's minor units, rounded half up. */
export function convertGbpMinor(capPence: bigint, displayRate: bigint, gbpRate: bigint): bigint {
  if (capPence < 0n || displayRate <= 0n || gbpRate <= 0n) throw new Error(INVALID_CONVERSION);
  return (capPence * displayRate * 2n + gbpRate) / (gbpRate * 2n);
}
