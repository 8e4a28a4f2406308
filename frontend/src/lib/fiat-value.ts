// The indicative fiat value of an amount in sats: minor units = (sats × rate + 50,000,000)
// integer-divided by 100,000,000 (halves rounded up), written as a currency amount of the locale
// with the currency's own number of fraction digits.

export interface FiatRateEntry {
  currency: string;
  rateMinorPerBtc: string;
}

const SATS_PER_BTC = 100_000_000n;
const DIGITS = /^[0-9]+$/;

/** The rate of the currency as an integer, or null when none (or none usable) is known. */
export function rateFor(rates: readonly FiatRateEntry[] | undefined, currency: string): bigint | null {
  const entry = rates?.find((rate) => rate.currency === currency);
  if (entry === undefined || !DIGITS.test(entry.rateMinorPerBtc)) return null;
  const rate = BigInt(entry.rateMinorPerBtc);
  return rate > 0n ? rate : null;
}

export function fiatMinorUnits(sats: bigint, rateMinorPerBtc: bigint): bigint {
  return (sats * rateMinorPerBtc + SATS_PER_BTC / 2n) / SATS_PER_BTC;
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
  let format: Intl.NumberFormat;
  try {
    format = new Intl.NumberFormat(locale, { style: "currency", currency });
  } catch {
    return null;
  }
  const digits = format.resolvedOptions().maximumFractionDigits ?? 2;
  const minor = fiatMinorUnits(sats, rate);
  const scale = 10n ** BigInt(digits);
  // The decimal text keeps every digit exact; the platform formats it for the locale.
  const decimal = digits === 0 ? minor.toString() : `${minor / scale}.${(minor % scale).toString().padStart(digits, "0")}`;
  return format.format(decimal as unknown as number);
}
