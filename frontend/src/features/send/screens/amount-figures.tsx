// A payment amount three ways: sats, BTC with its unit, and the preferred fiat currency.

import { useWalletPreferences } from "../../../api/effective-preferences";
import { useGetBitcoinFiatRates } from "../../../api/bitcoin-fiat-rates";
import { textDirection, useSettingsText } from "../../../i18n";
import { satsFigure, satsToBtcWithUnit } from "../amounts";
import { fiatValueText } from "../../../lib/fiat-value";

export function AmountFigures({ amountSats }: { amountSats: string }) {
  const { locale, t } = useSettingsText();
  const { preferences } = useWalletPreferences();
  const rates = useGetBitcoinFiatRates();
  const sats = BigInt(amountSats);
  const fiat = fiatValueText(sats, rates.data?.rates, preferences.preferredFiat, locale);
  return (
    <div className="grid gap-1 text-center">
      <p className="text-3xl font-semibold tabular-nums" dir={textDirection(locale)} data-testid="receipt-amount-sats">
        {satsFigure(sats, locale)}
      </p>
      <p className="text-sm text-muted-foreground tabular-nums" dir="ltr">
        {satsToBtcWithUnit(sats)}
      </p>
      <p className="text-sm text-muted-foreground tabular-nums">{fiat ?? t("fiatUnavailable")}</p>
    </div>
  );
}
