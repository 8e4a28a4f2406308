// A payment amount three ways: sats, BTC with its unit, and the preferred fiat currency.

import { useWalletPreferences } from "../../../api/effective-preferences";
import { useGetBitcoinFiatRates } from "../../../api/bitcoin-fiat-rates";
import { useSettingsText } from "../../../i18n";
import { satsFigure, satsToBtcWithUnit } from "../amounts";
import { currencyMinorDigits, satsToFiatMinor } from "../fiat-conversion";

export function fiatFigure(sats: bigint, rateMinorPerBtc: string | undefined, currency: string, locale: string): string | null {
  if (rateMinorPerBtc === undefined || !/^[1-9][0-9]*$/.test(rateMinorPerBtc)) return null;
  const minor = satsToFiatMinor(sats, BigInt(rateMinorPerBtc));
  const digits = currencyMinorDigits(currency);
  const value = Number(minor) / 10 ** digits;
  return new Intl.NumberFormat(locale, { style: "currency", currency, minimumFractionDigits: digits, maximumFractionDigits: digits }).format(value);
}

export function AmountFigures({ amountSats }: { amountSats: string }) {
  const { locale, t } = useSettingsText();
  const { preferences } = useWalletPreferences();
  const rates = useGetBitcoinFiatRates();
  const sats = BigInt(amountSats);
  const currency = preferences.preferredFiat;
  const rate = rates.data?.rates.find((entry) => entry.currency === currency)?.rateMinorPerBtc;
  const fiat = fiatFigure(sats, rate, currency, locale);
  return (
    <div className="grid gap-1 text-center">
      <p className="text-3xl font-semibold tabular-nums" dir="ltr" data-testid="receipt-amount-sats">
        {satsFigure(sats, locale)}
      </p>
      <p className="text-sm text-muted-foreground tabular-nums" dir="ltr">
        {satsToBtcWithUnit(sats)}
      </p>
      <p className="text-sm text-muted-foreground tabular-nums">{fiat ?? t("fiatUnavailable")}</p>
    </div>
  );
}
