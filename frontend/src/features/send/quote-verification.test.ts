import { describe, expect, it } from "vitest";
import { privateServiceFee, QUOTE_REASONS as R, verifyRouteQuote } from "./quote-verification";

type Quote = Record<string, unknown>;
const s = (value: bigint) => value.toString();
const fee = (part: bigint, bps: number, cap: bigint) => privateServiceFee(part, bps, cap);

function base(direction: string): Quote {
  return {
    direction,
    network: "regtest",
    destination: "bcrt1qdest",
    tierId: "standard",
    policyVersion: "4",
    sufficient: true,
    requiresRouting: true,
    signerAvailable: true,
    feeBps: 100,
    serviceFeeCapSats: "1000",
    jointFundingVersion: 1,
    combinedAvailableSats: "0",
  };
}

function privateOnly(): Quote {
  return {
    ...base("PRIVATE_TO_PRIVATE"),
    requiresRouting: false,
    amountSats: "1000", serviceFeeSats: "10", minerFeeSats: "0", totalRequiredSats: "1010",
    privateAvailableSats: "2000", confirmedClientSats: "0", privateContributionSats: "0",
    mainnetContributionSats: "0", fundingFeeMaxSats: "0",
  };
}

function privateToMainnet(A = 100_000n, N = 500n, P = 10_000_000n): Quote {
  const F = fee(A, 100, 1000n);
  return {
    ...base("PRIVATE_TO_MAINNET"),
    amountSats: s(A), serviceFeeSats: s(F), minerFeeSats: s(N), totalRequiredSats: s(A + F + N),
    privateAvailableSats: s(P), confirmedClientSats: "0", privateContributionSats: "0", mainnetContributionSats: "0",
    fundingFeeMaxSats: "0", privateFeeBasisSats: s(A), mainnetRecipientSats: "0",
  };
}

/** A mixed quote whose Private contribution is `CP` (the whole Private balance unless given). */
interface MixedInputs { A?: bigint; P?: bigint; N?: bigint; B?: bigint; FM?: bigint; CP?: bigint; S?: bigint }
function mixed({ A = 100_000n, P = 40_000n, N = 500n, B = 330n, FM = 300n, CP, S = 1_000_000n }: MixedInputs = {}): Quote {
  CP ??= P;
  const D = CP < A ? CP : A;
  const F = fee(D, 100, 1000n);
  const CM = A + F + N - CP;
  return {
    ...base("MIXED_TO_MAINNET"),
    amountSats: s(A), serviceFeeSats: s(F), minerFeeSats: s(N), totalRequiredSats: s(CP + CM + FM),
    privateAvailableSats: s(P), confirmedClientSats: s(S), privateContributionSats: s(CP), mainnetContributionSats: s(CM),
    fundingFeeMaxSats: s(FM), privateFeeBasisSats: s(D), mainnetRecipientSats: s(A - D), bridgeFundingMinimumSats: s(B),
  };
}

/** A chain-funded Private payment with the whole (small) Private balance contributed. */
function mainnetToPrivate({ A = 50_000n, P = 20_000n, N = 400n, B = 294n, S = 1_000_000n } = {}): Quote {
  const CP = P;
  const M = CP < A ? CP : A;
  const F = fee(M, 100, 1000n);
  const CM = CP > 0n ? A + F - CP : 0n;
  return {
    ...base("MAINNET_TO_PRIVATE"),
    amountSats: s(A), serviceFeeSats: s(F), minerFeeSats: s(N), totalRequiredSats: s(A + F + N),
    privateAvailableSats: s(P), confirmedClientSats: s(S), privateContributionSats: s(CP), mainnetContributionSats: s(CM),
    fundingFeeMaxSats: s(N), privateFeeBasisSats: s(M), mainnetRecipientSats: s(A - M), bridgeFundingMinimumSats: s(B),
    feeExemptionRevision: "3", feeExempt: false,
  };
}

describe("route quote verification", () => {
  it.each([
    ["private payment", privateOnly()],
    ["Private to mainnet", privateToMainnet()],
    ["Private to mainnet at the output minimum", privateToMainnet(294n)],
    ["mixed funding", mixed()],
    ["chain-funded Private payment with a Private part", mainnetToPrivate()],
    ["chain-funded Private payment from mainnet only", mainnetToPrivate({ P: 0n })],
    ["fee-exempt chain-funded payment", { ...mainnetToPrivate({ P: 0n }), feeBps: 0, feeExempt: true }],
  ])("accepts a sound %s quote", (_name, quote) => {
    expect(verifyRouteQuote(quote)).toEqual({ ok: true });
  });

  const rows: Array<[string, Quote, string]> = [
    ["amount with a leading zero", { ...privateToMainnet(), amountSats: "0100000" }, R.amounts],
    ["combined available negative", { ...privateToMainnet(), combinedAvailableSats: "-1" }, R.amounts],
    ["funding fee limit missing", { ...privateToMainnet(), fundingFeeMaxSats: undefined }, R.amounts],
    ["amount as a number", { ...privateToMainnet(), minerFeeSats: 500 }, R.amounts],
    ["amount above the supply", { ...privateToMainnet(), privateAvailableSats: "2100000000000001" }, R.amounts],
    ["not sufficient", { ...privateToMainnet(), sufficient: false }, R.insufficient],
    ["sufficient as text", { ...privateToMainnet(), sufficient: "true" }, R.insufficient],
    ["zero amount", { ...privateOnly(), amountSats: "0" }, R.insufficient],
    ["zero total", { ...privateOnly(), totalRequiredSats: "0" }, R.insufficient],
    ["private payment with a miner fee", { ...privateOnly(), minerFeeSats: "1" }, R.privateBalance],
    ["private payment total off", { ...privateOnly(), totalRequiredSats: "1011" }, R.privateBalance],
    ["private payment above the balance", { ...privateOnly(), privateAvailableSats: "1009" }, R.privateBalance],
    ["signer unavailable", { ...privateToMainnet(), signerAvailable: false }, R.signer],
    ["fee rate above 10,000", { ...privateToMainnet(), feeBps: 10_001 }, R.privateFeeTerms],
    ["fee rate not an integer", { ...privateToMainnet(), feeBps: 1.5 }, R.privateFeeTerms],
    ["fee rate as text", { ...privateToMainnet(), feeBps: "100" }, R.privateFeeTerms],
    ["fee cap not digits", { ...privateToMainnet(), serviceFeeCapSats: "1e3" }, R.privateFeeTerms],
    ["fee basis off", { ...privateToMainnet(), privateFeeBasisSats: "99999" }, R.privateFeeTerms],
    ["mainnet recipient part off", { ...privateToMainnet(), mainnetRecipientSats: "1" }, R.privateFeeTerms],
    ["service fee off by one", { ...privateToMainnet(), serviceFeeSats: "999" }, R.serviceFee],
    ["service fee above the cap", { ...privateToMainnet(), serviceFeeCapSats: "999" }, R.serviceFee],
    ["recipient output of 293 sats", privateToMainnet(293n), R.recipientMinimum],
    ["withdrawal without a network fee", privateToMainnet(100_000n, 0n), R.withdrawalCover],
    ["withdrawal total off", { ...privateToMainnet(), totalRequiredSats: "101501" }, R.withdrawalCover],
    ["withdrawal above the Private balance", privateToMainnet(100_000n, 500n, 101_499n), R.withdrawalCover],
    ["mixed contribution below the Private balance", mixed({ CP: 39_000n }), R.combinedQuote],
    ["mixed with another joint-funding version", { ...mixed(), jointFundingVersion: 2 }, R.combinedQuote],
    ["mixed with a bridge minimum outside the dust set", { ...mixed(), bridgeFundingMinimumSats: "300" }, R.combinedQuote],
    ["mixed without a Private part", mixed({ P: 0n }), R.privateFeeTerms],
    ["mixed total off", { ...mixed(), totalRequiredSats: "101201" }, R.combinedQuote],
    ["mixed recipient below the output minimum", mixed({ A: 200n, P: 100n }), R.fundingMinimum],
    ["mixed without enough confirmed coins", mixed({ S: 61_199n }), R.bridgeCover],
    ["chain-funded debit off", { ...mainnetToPrivate(), totalRequiredSats: "50601" }, R.debit],
    ["bridge minimum of 300", { ...mainnetToPrivate(), bridgeFundingMinimumSats: "300" }, R.splitTerms],
    ["bridge minimum absent", { ...mainnetToPrivate(), bridgeFundingMinimumSats: undefined }, R.splitTerms],
    ["fee exempt with a fee rate", { ...mainnetToPrivate(), feeExempt: true, feeBps: 50 }, R.splitTerms],
    ["fee exemption revision 0", { ...mainnetToPrivate(), feeExemptionRevision: "0" }, R.splitTerms],
    ["fee exemption revision as a number", { ...mainnetToPrivate(), feeExemptionRevision: 3 }, R.splitTerms],
    ["fee exempt as text", { ...mainnetToPrivate(), feeExempt: "false" }, R.splitTerms],
    ["Private part below the largest possible", { ...mainnetToPrivate(), privateAvailableSats: "20001" }, R.splitTerms],
    ["funding fee limit off", { ...mainnetToPrivate(), fundingFeeMaxSats: "401" }, R.splitTerms],
    ["chain-funded without a network fee", mainnetToPrivate({ N: 0n }), R.splitTerms],
    ["chain-funded fee basis off", { ...mainnetToPrivate(), privateFeeBasisSats: "19999" }, R.splitTerms],
    ["chain-funded service fee off", { ...mainnetToPrivate(), serviceFeeSats: "201", totalRequiredSats: "50601" }, R.serviceFee],
    // Below the bridge minimum no Private split can hold, so the split rule refuses first.
    ["chain-funded output below the minimum", mainnetToPrivate({ A: 200n, P: 0n }), R.splitTerms],
    ["joint funding version 2", { ...mainnetToPrivate(), jointFundingVersion: 2 }, R.combinedCover],
    ["contributions not adding up", { ...mainnetToPrivate(), mainnetContributionSats: "30201" }, R.combinedCover],
    ["confirmed coins short by one", mainnetToPrivate({ S: 30_599n }), R.combinedCover],
    ["mainnet-only with a mainnet contribution", { ...mainnetToPrivate({ P: 0n }), mainnetContributionSats: "1" }, R.mainnetCover],
    ["mainnet-only short by one", mainnetToPrivate({ P: 0n, S: 50_399n }), R.mainnetCover],
    ["unknown routed direction", { ...privateToMainnet(), direction: "PRIVATE_TO_PRIVATE" }, R.unavailable],
    ["unreadable bridge minimum", { ...mainnetToPrivate(), bridgeFundingMinimumSats: "x" }, R.unavailable],
  ];
  it.each(rows)("refuses %s", (_name, quote, reason) => {
    expect(verifyRouteQuote(quote)).toEqual({ ok: false, reason });
  });

  it("charges a rounded-up fee on the Private-funded part only, capped", () => {
    expect(privateServiceFee(150n, 100, 1000n)).toBe(2n);
    expect(privateServiceFee(10_000n, 100, 1000n)).toBe(100n);
    expect(privateServiceFee(10_000_000n, 100, 1000n)).toBe(1000n);
    expect(privateServiceFee(0n, 100, 1000n)).toBe(0n);
  });
});
