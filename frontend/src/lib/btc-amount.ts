// Bitcoin amounts from integer satoshis, written exactly: the whole BTC, a point and the fraction
// (never rounded), with the sign of an activity event taken apart by its direction.

export const SATS_PER_BTC = 100_000_000n;

const INTEGER_TEXT = /^-?[0-9]+$/;
const EN_US_GROUPING = new Intl.NumberFormat("en-US");

export interface BtcTextOptions {
  /**
   * Fraction digits always shown (4 to 8). Eight, the default, keeps every digit ("0.00012000");
   * fewer drop trailing zeros down to that many ("1.5000", "0.00012").
   */
  readonly minFractionDigits?: number;
  /** The whole BTC with en-US grouping ("1,234.56789012"); plain digits by default. */
  readonly groupWhole?: boolean;
}

/** 12345 sats read "0.00012345"; throws on a negative amount (callers write the sign). */
export function btcText(sats: bigint, { minFractionDigits = 8, groupWhole = false }: BtcTextOptions = {}): string {
  if (sats < 0n) throw new Error("invalid sats amount");
  const whole = sats / SATS_PER_BTC;
  const digits = (sats % SATS_PER_BTC).toString().padStart(8, "0");
  const fraction = minFractionDigits >= 8 ? digits : digits.replace(/0+$/, "").padEnd(Math.max(0, minFractionDigits), "0");
  return `${groupWhole ? EN_US_GROUPING.format(whole) : whole.toString()}.${fraction}`;
}

/**
 * The fraction digits that show every one of `amounts` exactly, at least `minimum` and at most 8:
 * the BTC figures of one screen are written with one precision (0.0200, 0.0499950 and 0.01899718
 * side by side read as three different scales), the most precise figure setting it.
 */
export function sharedFractionDigits(amounts: readonly bigint[], minimum = 4): number {
  let digits = Math.min(8, Math.max(0, minimum));
  for (const sats of amounts) {
    const fraction = ((sats < 0n ? -sats : sats) % SATS_PER_BTC).toString().padStart(8, "0").replace(/0+$/, "");
    digits = Math.max(digits, fraction.length);
  }
  return digits;
}

/** `btcText` then " BTC". */
export function btcWithUnit(sats: bigint, options?: BtcTextOptions): string {
  return `${btcText(sats, options)} BTC`;
}

/** The absolute value of a signed integer sats text, or null for anything else (numbers included). */
export function absoluteSats(amountSats: unknown): bigint | null {
  if (typeof amountSats !== "string" || !INTEGER_TEXT.test(amountSats)) return null;
  const value = BigInt(amountSats);
  return value < 0n ? -value : value;
}

/** An activity amount's sign: "+" for incoming, "-" for every other direction. */
export const amountSign = (direction: unknown): "+" | "-" => (direction === "incoming" ? "+" : "-");
