// Pieces of an activity amount as listed: the absolute value in BTC written exactly, and the
// sign by direction ("+" for incoming, "-" for everything else).

const SATS_PER_BTC = 100_000_000n;
const INTEGER = /^-?[0-9]+$/;

/** Whole BTC, a point and exactly eight digits (12345 sats: "0.00012345"). */
export function exactBtcText(absoluteSats: bigint): string {
  return `${absoluteSats / SATS_PER_BTC}.${(absoluteSats % SATS_PER_BTC).toString().padStart(8, "0")}`;
}

/** The absolute satoshi amount of an event, or null when it carries none (or not an integer text). */
export function absoluteSats(amountSats: unknown): bigint | null {
  if (typeof amountSats !== "string" || !INTEGER.test(amountSats)) return null;
  const value = BigInt(amountSats);
  return value < 0n ? -value : value;
}

export const amountSign = (direction: unknown): "+" | "-" => (direction === "incoming" ? "+" : "-");
