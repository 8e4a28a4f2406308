// The service's balance-route quote as the send screen reads it.

export type RouteDirection = "MAINNET_TO_PRIVATE" | "PRIVATE_TO_MAINNET" | "MIXED_TO_MAINNET";

export interface RouteQuote {
  direction: string;
  network: string;
  destination: string;
  tierId: string;
  policyVersion: string | number;
  feeRateGbpMinorPerBtc?: string;
  amountSats: string;
  serviceFeeSats: string;
  minerFeeSats: string;
  totalRequiredSats: string;
  privateAvailableSats: string;
  confirmedClientSats: string;
  combinedAvailableSats: string;
  privateContributionSats: string;
  mainnetContributionSats: string;
  fundingFeeMaxSats: string;
  sufficient: boolean;
  requiresRouting: boolean;
  signerAvailable: boolean;
  feeBps: number;
  serviceFeeCapSats: string;
  privateFeeBasisSats: string;
  mainnetRecipientSats: string;
  bridgeFundingMinimumSats?: string;
  feeExemptionRevision?: string;
  feeExempt?: boolean;
  jointFundingVersion: number;
}

/** Whether a route carries a Private contribution part: always for mixed funding, else when it is positive. */
export function hasContributionSplit(direction: unknown, privateContributionSats: unknown): boolean {
  if (direction === "MIXED_TO_MAINNET") return true;
  return typeof privateContributionSats === "string" && /^[0-9]+$/.test(privateContributionSats) && BigInt(privateContributionSats) > 0n;
}

/** Binding fields and the route (quote or record) fields they restate, common to every comparison. */
export const BINDING_ROUTE_FIELDS: ReadonlyArray<readonly [string, string]> = [
  ["routeDirection", "direction"],
  ["network", "network"],
  ["recipient", "destination"],
  ["amountSats", "amountSats"],
  ["serviceFeeSats", "serviceFeeSats"],
  ["maxFeeSats", "minerFeeSats"],
];

/** The contribution fields a binding restates when the route has a Private contribution part. */
export const BINDING_SPLIT_FIELDS: ReadonlyArray<readonly [string, string]> = [
  ["privateContributionSats", "privateContributionSats"],
  ["mainnetContributionSats", "mainnetContributionSats"],
  ["fundingFeeMaxSats", "fundingFeeMaxSats"],
];
