// The signed BTC amount of an activity row: "+" for incoming, "-" for every other direction.
// Unlike the overview, a zero sats amount falls back to the BTC number, and a BTC number is
// always written with eight decimals.

import { absoluteSats as absoluteOf, amountSign, btcText } from "../../lib/btc-amount";

export interface AmountFields {
  readonly amountSats?: unknown;
  readonly amount?: unknown;
  readonly direction?: unknown;
  readonly [member: string]: unknown;
}

/** The absolute sats of the event, or null when it has none or zero. */
export function absoluteSats(event: AmountFields): bigint | null {
  const absolute = absoluteOf(event.amountSats);
  return absolute === 0n ? null : absolute;
}

/** "+0.00002500 BTC" and the like; null when the event carries no amount. */
export function signedAmountText(event: AmountFields): string | null {
  const sats = absoluteSats(event);
  let digits: string;
  if (sats !== null) digits = btcText(sats);
  else if (typeof event.amount === "number" && Number.isFinite(event.amount) && event.amount !== 0) {
    digits = Math.abs(event.amount).toFixed(8);
  } else return null;
  return `${amountSign(event.direction)}${digits} BTC`;
}
