// The overview's amount texts: BTC numbers in the "en-US" format with 4 to 8 decimals, sats in
// the locale's grouping, and an event's signed amount.

import { absoluteSats, amountSign, btcText, sharedFractionDigits } from "../../lib/btc-amount";
import { groupedInteger } from "../../lib/figures";

const BTC_FORMAT = new Intl.NumberFormat("en-US", { minimumFractionDigits: 4, maximumFractionDigits: 8 });

/** 0.5 is "0.5000"; a text that is not a number is shown as it is. */
export function btcNumberText(value: number | string): string {
  const number = typeof value === "number" ? value : Number(value);
  return Number.isFinite(number) ? BTC_FORMAT.format(number) : String(value);
}

/** Whole sats grouped as the locale groups them, in Western digits; a text that is not an integer is shown as it is. */
export function satsText(sats: string, locale: string): string {
  if (!/^-?[0-9]+$/.test(sats)) return sats;
  try {
    return groupedInteger(BigInt(sats), locale);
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

/** Whole sats as BTC in the card's format (en-US grouping, `digits` decimals, 4 to 8), exactly. */
export function satsAsBtcText(sats: bigint, digits = 4): string {
  return btcText(sats, { minFractionDigits: Math.max(4, digits), groupWhole: true });
}

const WHOLE_SATS = /^(?:0|[1-9][0-9]*)$/;

/** A card's amount in sats: its sats member, else its BTC number (rounded to the sat), else null. */
function cardSats(btc: number | string, sats: string): bigint | null {
  if (WHOLE_SATS.test(sats)) return BigInt(sats);
  const number = typeof btc === "number" ? btc : Number(btc);
  return Number.isFinite(number) && number >= 0 ? BigInt(Math.round(number * 1e8)) : null;
}

/**
 * The overview's one BTC precision: as many decimals as the most precise card needs (at least 4),
 * and all 8 when a recent event shows an exact amount (events are written with every digit).
 */
export function overviewFractionDigits(cards: readonly { btc: number | string; sats: string }[], events: readonly Readonly<Record<string, unknown>>[]): number {
  const exactEvent = events.some((event) => {
    const sats = event.amountSats === undefined || event.amountSats === null ? null : absoluteSats(event.amountSats);
    return sats !== null && sats !== 0n;
  });
  if (exactEvent) return 8;
  const amounts = cards.map((card) => cardSats(card.btc, card.sats)).filter((sats): sats is bigint => sats !== null);
  const eventNumbers = events
    .map((event) => (event.amountSats === undefined && typeof event.amount === "number" && Number.isFinite(event.amount) ? BigInt(Math.round(Math.abs(event.amount) * 1e8)) : null))
    .filter((sats): sats is bigint => sats !== null);
  return sharedFractionDigits([...amounts, ...eventNumbers]);
}

/**
 * One amount per card. A summary carries each balance twice (BTC number and sats text); when the
 * two disagree the sats member wins, being the exact one that the fiat value is also computed
 * from, and the BTC figure is written from it. Without a usable sats member the BTC one is shown.
 * `digits` is the screen's precision (`overviewFractionDigits`).
 */
export function cardAmount(btc: number | string, sats: string, digits = 4): { btc: string; sats: string } {
  if (WHOLE_SATS.test(sats)) return { btc: satsAsBtcText(BigInt(sats), digits), sats };
  const number = typeof btc === "number" ? btc : Number(btc);
  if (!Number.isFinite(number)) return { btc: String(btc), sats };
  const format = new Intl.NumberFormat("en-US", { minimumFractionDigits: Math.max(4, digits), maximumFractionDigits: 8 });
  return { btc: format.format(number), sats };
}
