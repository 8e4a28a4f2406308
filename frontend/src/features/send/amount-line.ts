// The line under the amount: the other currency's value at the market rate, the rate's time and
// whether it is stale; or that no fiat value is available.

import { txText, type Locale } from "../../i18n";
import type { FiatRate } from "../../api/bitcoin-fiat-rates";
import { BTC_AMOUNT_PATTERN, btcTextToSats, satsFigure, satsToBtcWithUnit } from "./amounts";
import { formatFiat, positiveRate, satsToFiatMinor } from "../../lib/fiat-value";
import { dateTimeFormat } from "../../lib/intl-formats";

export interface AmountLineInputs {
  locale: Locale;
  /** "BTC" or the fiat code of the entry. */
  entryCurrency: string;
  preferredFiat: string;
  amount: string;
  /** Undefined while the rates failed or have not loaded. */
  rates: readonly FiatRate[] | undefined;
}

export function rateFor(rates: readonly FiatRate[] | undefined, currency: string): FiatRate | undefined {
  return rates?.find((rate) => rate.currency === currency && positiveRate(rate.rateMinorPerBtc) !== null);
}

function rateTime(timestamp: string | undefined, locale: string): string | undefined {
  if (timestamp === undefined) return undefined;
  const at = Date.parse(timestamp);
  if (Number.isNaN(at)) return undefined;
  return dateTimeFormat(locale, { hour: "2-digit", minute: "2-digit" }).format(new Date(at));
}

/** The text under the amount, or undefined when there is nothing to show (no amount yet). */
export function amountLine({ locale, entryCurrency, preferredFiat, amount, rates }: AmountLineInputs): string | undefined {
  const display = entryCurrency === "BTC" ? preferredFiat : entryCurrency;
  const rate = rateFor(rates, display);
  const amountPresent = BTC_AMOUNT_PATTERN.test(amount);
  if (rate !== undefined && amountPresent) {
    const sats = btcTextToSats(amount);
    const parts: string[] = [];
    if (entryCurrency === "BTC") {
      parts.push(txText(locale, "txIndicative", { amount: formatFiat(satsToFiatMinor(sats, BigInt(rate.rateMinorPerBtc)), display, locale) }));
    } else {
      parts.push(`${satsToBtcWithUnit(sats)} · ${satsFigure(sats, locale)}`);
    }
    const time = rateTime(rate.timestamp, locale);
    if (time !== undefined) parts.push(txText(locale, "txMarketRate", { time }));
    if (rate.stale === true) parts.push(txText(locale, "txStale"));
    return parts.join(" · ");
  }
  if (rates === undefined || rateFor(rates, preferredFiat) === undefined) return txText(locale, "txFiatUnavailable");
  return undefined;
}
