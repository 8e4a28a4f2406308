// The indicative fiat value of an amount in the wallet's preferred currency: minor units =
// (sats × rate + 50,000,000) ÷ 100,000,000, shown with the currency's own fraction digits.

import { useGetBitcoinFiatRates } from "../../api/bitcoin-fiat-rates";
import { useWalletPreferences } from "../../api/effective-preferences";
import { useSettingsText } from "../../i18n";

const SATS_PER_BTC = 100_000_000n;

export function fiatText(locale: string, currency: string, sats: bigint, rateMinorPerBtc: bigint): string {
  const minor = (sats * rateMinorPerBtc + SATS_PER_BTC / 2n) / SATS_PER_BTC;
  const digits = new Intl.NumberFormat("en-US", { style: "currency", currency }).resolvedOptions().maximumFractionDigits ?? 2;
  const scale = 10n ** BigInt(digits);
  const decimal = digits === 0 ? minor.toString() : `${minor / scale}.${(minor % scale).toString().padStart(digits, "0")}`;
  const format = new Intl.NumberFormat(locale, { style: "currency", currency, minimumFractionDigits: digits, maximumFractionDigits: digits });
  // A decimal text keeps every digit of large amounts exact.
  return format.format(decimal as unknown as number);
}

/** A function giving the fiat text of a number of sats, or the unavailable text while no rate is known. */
export function useIndicativeFiat(): (sats: bigint) => string {
  const { preferences } = useWalletPreferences();
  const rates = useGetBitcoinFiatRates();
  const { locale, t } = useSettingsText();
  const currency = preferences.preferredFiat;
  const rate = rates.data?.rates.find((entry) => entry.currency === currency)?.rateMinorPerBtc;
  if (rate === undefined || BigInt(rate) <= 0n) return () => t("fiatUnavailable");
  return (sats) => fiatText(locale, currency, sats, BigInt(rate));
}
