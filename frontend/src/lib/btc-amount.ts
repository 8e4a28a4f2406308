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
  const fraction = minFractionDigits >= 8 ? digits : digits.replace(/0+$/, "").padEnd(minFractionDigits, "0");
  return `${groupWhole ? EN_US_GROUPING.format(whole) : whole.toString()}.${fraction}`;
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
