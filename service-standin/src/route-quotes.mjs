// @ts-check
// Balance-route quotes of the stand-in: which balance pays, how a payment is split between the
// Private balance and confirmed mainnet coins, and what it costs. Every quote it marks sufficient
// adds up exactly: the wallet page re-checks each figure before it shows one.

/** The mainnet leg of a split payment keeps at least one relayable P2WPKH output. */
export const BRIDGE_FUNDING_MINIMUM_SATS = 294n;
/** Demo network fees: the reserve withdrawal and the wallet's funding transaction. */
export const WITHDRAWAL_FEE_SATS = 1_410n;
export const FUNDING_FEE_SATS = 620n;

/**
 * @typedef {{ destination: string, amountSats: bigint, tierId: string, feeBps: number, capSats: bigint,
 *   privateSats: bigint, confirmedSats: bigint, network: string, policyVersion: string,
 *   feeRateGbpMinorPerBtc: string, feeExemptionRevision: string }} QuoteRequest
 */

/** @param {bigint} a @param {bigint} b */
const min = (a, b) => (a < b ? a : b);

/** The service fee on a Private-funded part: rounded up, capped. @param {bigint} part @param {number} feeBps @param {bigint} cap */
export function serviceFee(part, feeBps, cap) {
  return min((part * BigInt(feeBps) + 9_999n) / 10_000n, cap);
}

/**
 * The largest Private contribution that still leaves the bridge minimum for the mainnet leg, with
 * the fee charged on the Private-funded part of the amount. Null when no such split exists.
 * @param {QuoteRequest} q @param {bigint} extra the network fee the contribution also covers
 */
function privateSplit(q, extra) {
  let contribution = min(q.privateSats, q.amountSats + extra - BRIDGE_FUNDING_MINIMUM_SATS);
  for (let round = 0; round < 64; round += 1) {
    if (contribution < 0n) return null;
    const fee = serviceFee(min(contribution, q.amountSats), q.feeBps, q.capSats);
    const next = min(q.privateSats, q.amountSats + fee + extra - BRIDGE_FUNDING_MINIMUM_SATS);
    if (next === contribution) return { contribution, fee };
    contribution = next;
  }
  return null;
}

/**
 * @param {QuoteRequest} q
 * @returns {Record<string, unknown>}
 */
export function routeQuote(q) {
  const A = q.amountSats;
  const P = q.privateSats;
  const S = q.confirmedSats;
  const toPrivate = q.destination.startsWith("velmo1");
  const base = {
    network: q.network,
    destination: q.destination,
    tierId: q.tierId,
    policyVersion: q.policyVersion,
    feeRateGbpMinorPerBtc: q.feeRateGbpMinorPerBtc,
    amountSats: A.toString(),
    privateAvailableSats: P.toString(),
    confirmedClientSats: S.toString(),
    combinedAvailableSats: (P + S).toString(),
    signerAvailable: true,
    feeBps: q.feeBps,
    serviceFeeCapSats: q.capSats.toString(),
    jointFundingVersion: 1,
  };
  /** @param {string} direction @param {Record<string, bigint>} figures @param {boolean} sufficient @param {Record<string, unknown>} [extra] */
  const quote = (direction, figures, sufficient, extra = {}) => ({
    direction,
    ...base,
    ...Object.fromEntries(Object.entries(figures).map(([name, value]) => [name, value.toString()])),
    sufficient,
    ...extra,
  });

  if (toPrivate) {
    const direct = serviceFee(A, q.feeBps, q.capSats);
    if (P >= A + direct) {
      return quote(
        "PRIVATE_TO_PRIVATE",
        {
          serviceFeeSats: direct, minerFeeSats: 0n, totalRequiredSats: A + direct, privateContributionSats: A + direct,
          mainnetContributionSats: 0n, fundingFeeMaxSats: 0n, privateFeeBasisSats: A, mainnetRecipientSats: 0n,
        },
        true,
        { requiresRouting: false },
      );
    }
    const N = FUNDING_FEE_SATS;
    const found = privateSplit(q, 0n);
    const split = found ?? { contribution: 0n, fee: 0n };
    const CP = split.contribution;
    const F = split.fee;
    const M = min(CP, A);
    const CM = CP > 0n ? A + F - CP : 0n;
    const T = A + F + N;
    const splitHolds = found !== null || P === 0n;
    const sufficient = splitHolds && A + F >= BRIDGE_FUNDING_MINIMUM_SATS && (CP > 0n ? S >= CM + N : S >= T);
    return quote(
      "MAINNET_TO_PRIVATE",
      {
        serviceFeeSats: F, minerFeeSats: N, totalRequiredSats: T, privateContributionSats: CP, mainnetContributionSats: CM,
        fundingFeeMaxSats: N, privateFeeBasisSats: M, mainnetRecipientSats: A - M, bridgeFundingMinimumSats: BRIDGE_FUNDING_MINIMUM_SATS,
      },
      sufficient,
      { requiresRouting: true, feeExemptionRevision: q.feeExemptionRevision, feeExempt: q.feeBps === 0 },
    );
  }

  const N = WITHDRAWAL_FEE_SATS;
  const whole = serviceFee(A, q.feeBps, q.capSats);
  if (P >= A + whole + N || P === 0n) {
    // The Private balance pays the whole debit: the same contribution the route records.
    return quote(
      "PRIVATE_TO_MAINNET",
      {
        serviceFeeSats: whole, minerFeeSats: N, totalRequiredSats: A + whole + N, privateContributionSats: min(P, A + whole + N),
        mainnetContributionSats: 0n, fundingFeeMaxSats: 0n, privateFeeBasisSats: A, mainnetRecipientSats: 0n,
      },
      P >= A + whole + N,
      { requiresRouting: true },
    );
  }
  const FM = FUNDING_FEE_SATS;
  const split = privateSplit(q, N) ?? { contribution: 0n, fee: 0n };
  const CP = split.contribution;
  const F = split.fee;
  const D = min(CP, A);
  const CM = A + F + N - CP;
  return quote(
    "MIXED_TO_MAINNET",
    {
      serviceFeeSats: F, minerFeeSats: N, totalRequiredSats: CP + CM + FM, privateContributionSats: CP, mainnetContributionSats: CM,
      fundingFeeMaxSats: FM, privateFeeBasisSats: D, mainnetRecipientSats: A - D, bridgeFundingMinimumSats: BRIDGE_FUNDING_MINIMUM_SATS,
    },
    CP > 0n && S >= CM + FM,
    { requiresRouting: true },
  );
}
