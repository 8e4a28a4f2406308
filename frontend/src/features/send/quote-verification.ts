// Checks a balance-route quote before anything of it is shown: balances, totals, fee terms and the
// Bitcoin output minimum. The service decides routes; the screen only refuses a quote that does not add up.

import { isSatsText } from "./amounts";

export type QuoteVerdict = { ok: true } | { ok: false; reason: string };

/** The smallest Bitcoin output the network relays. */
export const MIN_OUTPUT_SATS = 294n;
/** The output minimums a bridge funding leg may keep for the mainnet side. */
export const DUST_SET: readonly bigint[] = [294n, 330n, 540n, 546n];

export const QUOTE_REASONS = {
  amounts: "The quoted amounts could not be verified.",
  insufficient: "The server cannot confirm enough spendable Bitcoin and fees.",
  privateBalance: "Not enough spendable Velmorant Private balance.",
  signer: "The Bitcoin signing service is unavailable.",
  privateFeeTerms: "The Private-funded fee terms could not be verified. Update the server and request a fresh quote.",
  serviceFee: "The service fee does not match the Private-funded amount. Request a fresh quote.",
  debit: "The quoted debit does not match the amount and fees.",
  splitTerms: "The Private-funded fee terms or balance split could not be verified. Request a fresh quote.",
  fundingMinimum: "The Bitcoin funding output is below the network minimum.",
  combinedCover: "Confirmed Mainnet and available Private funds cannot cover this payment and all fees.",
  mainnetCover: "Mainnet funds cannot cover the amount and all fees.",
  combinedQuote: "Request a fresh combined-funding quote from the updated server.",
  bridgeCover: "Confirmed spendable mainnet funds cannot cover bridge funding and fees.",
  recipientMinimum: "The Bitcoin recipient output is below the network minimum.",
  withdrawalCover: "Private funds cannot cover the transfer and network fee.",
  unavailable: "An authoritative spendable-balance quote is unavailable.",
} as const;

const AMOUNT_FIELDS = [
  "amountSats",
  "serviceFeeSats",
  "minerFeeSats",
  "totalRequiredSats",
  "privateAvailableSats",
  "confirmedClientSats",
  "combinedAvailableSats",
  "privateContributionSats",
  "mainnetContributionSats",
  "fundingFeeMaxSats",
] as const;

const min = (a: bigint, b: bigint): bigint => (a < b ? a : b);
const refuse = (reason: string): QuoteVerdict => ({ ok: false, reason });
const OK: QuoteVerdict = { ok: true };

function amount(value: unknown): bigint {
  if (!isSatsText(value)) throw new Error("unreadable amount");
  return BigInt(value);
}

function feeBpsValid(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= 10_000;
}

function isDigitText(value: unknown): value is string {
  return typeof value === "string" && /^[0-9]+$/.test(value);
}

function equalsAmount(value: unknown, expected: bigint): boolean {
  return isSatsText(value) && BigInt(value) === expected;
}

/** The service fee the terms allow on a Private-funded part: ceil(part × bps / 10,000), capped. */
export function privateServiceFee(part: bigint, feeBps: number, capSats: bigint): bigint {
  return min((part * BigInt(feeBps) + 9_999n) / 10_000n, capSats);
}

export function verifyRouteQuote(quote: Readonly<Record<string, unknown>>): QuoteVerdict {
  try {
    return verify(quote);
  } catch {
    return refuse(QUOTE_REASONS.unavailable);
  }
}

function verify(q: Readonly<Record<string, unknown>>): QuoteVerdict {
  if (!AMOUNT_FIELDS.every((field) => isSatsText(q[field]))) return refuse(QUOTE_REASONS.amounts);
  const A = amount(q.amountSats);
  const F = amount(q.serviceFeeSats);
  const N = amount(q.minerFeeSats);
  const T = amount(q.totalRequiredSats);
  const P = amount(q.privateAvailableSats);
  const S = amount(q.confirmedClientSats);
  const CP = amount(q.privateContributionSats);
  const CM = amount(q.mainnetContributionSats);
  const FM = amount(q.fundingFeeMaxSats);
  const B = q.bridgeFundingMinimumSats === undefined ? 0n : amount(q.bridgeFundingMinimumSats);

  if (q.sufficient !== true || A <= 0n || T <= 0n) return refuse(QUOTE_REASONS.insufficient);
  if (q.requiresRouting !== true) {
    return N === 0n && T === A + F && P >= T ? OK : refuse(QUOTE_REASONS.privateBalance);
  }
  if (q.signerAvailable !== true) return refuse(QUOTE_REASONS.signer);

  const direction = q.direction;
  const joint = q.jointFundingVersion === 1;
  const inDustSet = DUST_SET.includes(B);

  if (direction === "PRIVATE_TO_MAINNET" || direction === "MIXED_TO_MAINNET") {
    const D = min(direction === "MIXED_TO_MAINNET" ? CP : A, A);
    const termsHold =
      D > 0n &&
      feeBpsValid(q.feeBps) &&
      isDigitText(q.serviceFeeCapSats) &&
      equalsAmount(q.privateFeeBasisSats, D) &&
      equalsAmount(q.mainnetRecipientSats, A - D);
    if (!termsHold) return refuse(QUOTE_REASONS.privateFeeTerms);
    if (F !== privateServiceFee(D, q.feeBps as number, BigInt(q.serviceFeeCapSats as string))) {
      return refuse(QUOTE_REASONS.serviceFee);
    }
  }

  if (direction === "MAINNET_TO_PRIVATE") {
    if (T !== A + F + N) return refuse(QUOTE_REASONS.debit);
    const M = min(CP, A);
    const H = min(P, A + F - B);
    const termsHold =
      feeBpsValid(q.feeBps) &&
      isDigitText(q.serviceFeeCapSats) &&
      typeof q.feeExemptionRevision === "string" &&
      /^[1-9]\d*$/.test(q.feeExemptionRevision) &&
      typeof q.feeExempt === "boolean" &&
      (q.feeExempt !== true || q.feeBps === 0) &&
      equalsAmount(q.privateFeeBasisSats, M) &&
      equalsAmount(q.mainnetRecipientSats, A - M) &&
      inDustSet &&
      CP === H &&
      FM === N &&
      N > 0n;
    if (!termsHold) return refuse(QUOTE_REASONS.splitTerms);
    if (F !== privateServiceFee(M, q.feeBps as number, BigInt(q.serviceFeeCapSats as string))) {
      return refuse(QUOTE_REASONS.serviceFee);
    }
    if (A + F < MIN_OUTPUT_SATS) return refuse(QUOTE_REASONS.fundingMinimum);
    if (CP > 0n) {
      const covered = joint && CP <= P && CM >= B && CP + CM === A + F && FM === N && T === A + F + FM && S >= CM + FM;
      return covered ? OK : refuse(QUOTE_REASONS.combinedCover);
    }
    return CM === 0n && S >= T ? OK : refuse(QUOTE_REASONS.mainnetCover);
  }

  if (direction === "MIXED_TO_MAINNET") {
    const H = min(P, A + F + N - B);
    const combined =
      joint && CP > 0n && CP <= P && inDustSet && CP === H && CM >= B && CP + CM === A + F + N && T === CP + CM + FM;
    if (!combined) return refuse(QUOTE_REASONS.combinedQuote);
    if (CM < MIN_OUTPUT_SATS || A < MIN_OUTPUT_SATS) return refuse(QUOTE_REASONS.fundingMinimum);
    return S >= CM + FM ? OK : refuse(QUOTE_REASONS.bridgeCover);
  }

  if (direction === "PRIVATE_TO_MAINNET") {
    if (A < MIN_OUTPUT_SATS) return refuse(QUOTE_REASONS.recipientMinimum);
    return N > 0n && T === A + F + N && P >= T ? OK : refuse(QUOTE_REASONS.withdrawalCover);
  }

  return refuse(QUOTE_REASONS.unavailable);
}
