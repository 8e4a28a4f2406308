// The indicative fiat value of an amount in the wallet's preferred currency, at the market rate.

import { useGetBitcoinFiatRates } from "../../api/bitcoin-fiat-rates";
import { useWalletPreferences } from "../../api/effective-preferences";
import { useSettingsText } from "../../i18n";
import { formatFiat, rateFor, satsToFiatMinor } from "../../lib/fiat-value";

/** A function giving the fiat text of a number of sats, or the unavailable text while no rate is known. */
export function useIndicativeFiat(): (sats: bigint) => string {
  const { preferences } = useWalletPreferences();
  const rates = useGetBitcoinFiatRates();
  const { locale, t } = useSettingsText();
  const currency = preferences.preferredFiat;
  const rate = rateFor(rates.data?.rates, currency);
  if (rate === null) return () => t("fiatUnavailable");
  return (sats) => formatFiat(satsToFiatMinor(sats, rate), currency, locale);
}
