// Types of the stand-in's route quotes for the wallet page's tests.

export interface QuoteRequest {
  destination: string;
  amountSats: bigint;
  tierId: string;
  feeBps: number;
  capSats: bigint;
  privateSats: bigint;
  confirmedSats: bigint;
  network: string;
  policyVersion: string;
  feeRateGbpMinorPerBtc: string;
  feeExemptionRevision: string;
}

export const BRIDGE_FUNDING_MINIMUM_SATS: bigint;
export const WITHDRAWAL_FEE_SATS: bigint;
export const FUNDING_FEE_SATS: bigint;
export function serviceFee(part: bigint, feeBps: number, cap: bigint): bigint;
export function routeQuote(q: QuoteRequest): Record<string, unknown>;
