// Bitcoin amounts as the send screen handles them: integer satoshis in BigInt, shown as BTC text
// (the amount field and confirmations with all eight decimals, the preview's figures trimmed).

import { SATS_PER_BTC, btcText, btcWithUnit, type BtcTextOptions } from "../../lib/btc-amount";
import { groupedInteger } from "../../lib/figures";
import { satsUnit, type Locale } from "../../i18n";

/** The whole supply: no amount anywhere may exceed it. */
export const MAX_SATS = 2_100_000_000_000_000n;

const SATS_TEXT = /^(?:0|[1-9][0-9]*)$/;
/** A BTC amount as typed: no sign, no leading zeros, at most eight decimals. */
export const BTC_AMOUNT_PATTERN = /^(?:0|[1-9]\d*)(?:\.\d{1,8})?$/;

/** A sats text: decimal digits without sign or leading zeros, at most the supply. */
export function isSatsText(value: unknown): value is string {
  return typeof value === "string" && SATS_TEXT.test(value) && BigInt(value) <= MAX_SATS;
}

/** The sats of a BTC text that matches `BTC_AMOUNT_PATTERN`; throws on any other text. */
export function btcTextToSats(text: string): bigint {
  if (!BTC_AMOUNT_PATTERN.test(text)) throw new Error("invalid BTC amount");
  const [whole = "0", fraction = ""] = text.split(".");
  return BigInt(whole) * SATS_PER_BTC + BigInt(fraction.padEnd(8, "0"));
}

/** The amount-field text of a number of sats: always eight decimals (12000 sats read 0.00012000). */
export function satsToBtcText(sats: bigint): string {
  return btcText(sats);
}

/** The same with " BTC", as confirmations show it. */
export function satsToBtcWithUnit(sats: bigint): string {
  return btcWithUnit(sats);
}

export type AmountProblem = "txPositiveAmount" | "txMinimumAmount" | "txMaximumSupply";

/** The message key of a BTC amount the form cannot send, or null for a sendable one. */
export function amountProblem(text: string): AmountProblem | null {
  if (!BTC_AMOUNT_PATTERN.test(text)) return "txPositiveAmount";
  const sats = btcTextToSats(text);
  if (sats < 1n) return "txMinimumAmount";
  if (sats > MAX_SATS) return "txMaximumSupply";
  return null;
}

const PREVIEW_FIGURE: BtcTextOptions = { minFractionDigits: 4, groupWhole: true };

/**
 * A BTC figure of the preview: en-US grouping, four to eight decimals, then " BTC". `digits` is the
 * screen's one precision (`sharedFractionDigits` of every figure it shows), 4 when not given.
 */
export function previewBtcFigure(sats: bigint, digits = 4): string {
  return btcWithUnit(sats, { ...PREVIEW_FIGURE, minFractionDigits: Math.max(4, digits) });
}

/** A sats figure in the user's locale grouping (Western digits, as the BTC figures), then the locale's unit word. */
export function satsFigure(sats: bigint, locale: string): string {
  return `${groupedInteger(sats, locale)} ${satsUnit(locale as Locale)}`;
}
