// The overview's amount texts: BTC numbers in the "en-US" format with 4 to 8 decimals, sats in
// the locale's grouping, and an event's signed amount.

import { absoluteSats, amountSign, btcText } from "../../lib/btc-amount";

const BTC_FORMAT = new Intl.NumberFormat("en-US", { minimumFractionDigits: 4, maximumFractionDigits: 8 });

/** 0.5 is "0.5000"; a text that is not a number is shown as it is. */
export function btcNumberText(value: number | string): string {
  const number = typeof value === "number" ? value : Number(value);
  return Number.isFinite(number) ? BTC_FORMAT.format(number) : String(value);
}

/** Whole sats grouped as the locale groups them; a text that is not an integer is shown as it is. */
export function satsText(sats: string, locale: string): string {
  if (!/^-?[0-9]+$/.test(sats)) return sats;
  try {
    return new Intl.NumberFormat(locale, { maximumFractionDigits: 0 }).format(BigInt(sats));
  } catch {
    return sats;
  }
}

/**
 * "+0.00002500 BTC" for an incoming event of 2500 sats, "-…" for every other direction; null
 * when the amount is zero or absent. A satoshi amount, when present, is the only one looked at.
 */
export function eventAmountText(event: Readonly<Record<string, unknown>>): string | null {
  let text: string | null = null;
  if (event.amountSats !== undefined && event.amountSats !== null) {
    const sats = absoluteSats(event.amountSats);
    if (sats !== null && sats !== 0n) text = btcText(sats);
  } else if (typeof event.amount === "number" && Number.isFinite(event.amount) && event.amount !== 0) {
    text = BTC_FORMAT.format(Math.abs(event.amount));
  }
  return text === null ? null : `${amountSign(event.direction)}${text} BTC`;
}

const EN_GROUPING = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

/** Whole sats as BTC in the card's format (en-US grouping, 4 to 8 decimals), exactly. */
export function satsAsBtcText(sats: bigint): string {
  const whole = sats / 100_000_000n;
  let digits = (sats % 100_000_000n).toString().padStart(8, "0");
  while (digits.length > 4 && digits.endsWith("0")) digits = digits.slice(0, -1);
  return `${EN_GROUPING.format(whole)}.${digits}`;
}

/**
 * One amount per card. A summary carries each balance twice (BTC number and sats text); when the
 * two disagree the sats member wins, being the exact one that the fiat value is also computed
 * from, and the BTC figure is written from it. Without a usable sats member the BTC one is shown.
 */
export function cardAmount(btc: number | string, sats: string): { btc: string; sats: string } {
  if (/^(?:0|[1-9][0-9]*)$/.test(sats)) return { btc: satsAsBtcText(BigInt(sats)), sats };
  return { btc: btcNumberText(btc), sats };
}
