// The signed BTC amount of an activity row: "+" for incoming, "-" for every other direction.

export interface AmountFields {
  readonly amountSats?: unknown;
  readonly amount?: unknown;
  readonly direction?: unknown;
  readonly [member: string]: unknown;
}

const SIGNED_SATS = /^-?\d+$/;

/** The absolute sats of the event, or null when it has none or zero. */
export function absoluteSats(event: AmountFields): bigint | null {
  if (typeof event.amountSats !== "string" || !SIGNED_SATS.test(event.amountSats)) return null;
  const value = BigInt(event.amountSats);
  const absolute = value < 0n ? -value : value;
  return absolute === 0n ? null : absolute;
}

/** Whole BTC, a point and exactly eight digits. */
export function satsAsBtc(sats: bigint): string {
  return `${sats / 100_000_000n}.${(sats % 100_000_000n).toString().padStart(8, "0")}`;
}

/** "+0.00002500 BTC" and the like; null when the event carries no amount. */
export function signedAmountText(event: AmountFields): string | null {
  const sats = absoluteSats(event);
  let digits: string;
  if (sats !== null) digits = satsAsBtc(sats);
  else if (typeof event.amount === "number" && Number.isFinite(event.amount) && event.amount !== 0) {
    digits = Math.abs(event.amount).toFixed(8);
  } else return null;
  return `${event.direction === "incoming" ? "+" : "-"}${digits} BTC`;
}
