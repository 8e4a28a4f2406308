// The send screen's fiat entry: the currencies offered and the service fee cap converted from
// pence; the conversions between sats and fiat minor units are the shared ones.

import { INVALID_CONVERSION } from "../../lib/fiat-value";

export { currencyMinorDigits, fiatMinorToSats, fiatMinorToText, satsToFiatMinor } from "../../lib/fiat-value";

/** The fiat currencies offered for entry, in the selector's order after "BTC". */
export const ENTRY_FIAT_CURRENCIES = ["EUR", "USD", "JPY", "CNY", "CAD", "CHF", "AUD", "INR", "BRL", "NZD", "SGD", "KRW"] as const;
export type EntryFiatCurrency = (typeof ENTRY_FIAT_CURRENCIES)[number];

/** A service fee cap in pence in another currency's minor units, rounded half up. */
export function convertGbpMinor(capPence: bigint, displayRate: bigint, gbpRate: bigint): bigint {
  if (capPence < 0n || displayRate <= 0n || gbpRate <= 0n) throw new Error(INVALID_CONVERSION);
  return (capPence * displayRate * 2n + gbpRate) / (gbpRate * 2n);
}
