// The route binding the screen asks the service to sign, built from a verified quote in a fixed field order.

import { hasContributionSplit } from "./route-quote";

export type RouteBinding = Readonly<Record<string, string | boolean>>;

export interface RouteBindingInputs {
  quote: Readonly<Record<string, unknown>>;
  /** The payment was reviewed from the "private" transfer type. */
  privatePayment: boolean;
  /** The normalized fee policy version. */
  policyVersion: string;
  prepareNonce: string;
  /** ISO 8601 UTC with milliseconds. */
  expiresAt: string;
}

/** How long a requested route binding stays valid. */
export const ROUTE_BINDING_LIFETIME_MS = 15 * 60 * 1000;

function text(value: unknown, name: string): string {
  if (typeof value !== "string") throw new Error(`balance route quote field ${name} is missing`);
  return value;
}

export function routeBindingRequest({ quote, privatePayment, policyVersion, prepareNonce, expiresAt }: RouteBindingInputs): RouteBinding {
  const direction = text(quote.direction, "direction");
  const binding: Record<string, string | boolean> = {
    routeDirection: direction,
    network: text(quote.network, "network"),
    recipient: text(quote.destination, "destination"),
    amountSats: text(quote.amountSats, "amountSats"),
    serviceFeeSats: text(quote.serviceFeeSats, "serviceFeeSats"),
    tierId: text(quote.tierId, "tierId"),
    maxFeeSats: text(quote.minerFeeSats, "minerFeeSats"),
    totalDebitSats: text(quote.totalRequiredSats, "totalRequiredSats"),
  };
  if (direction === "MAINNET_TO_PRIVATE" && privatePayment) {
    binding.feeExemptionRevision = text(quote.feeExemptionRevision, "feeExemptionRevision");
    if (typeof quote.feeExempt !== "boolean") throw new Error("balance route quote field feeExempt is missing");
    binding.feeExempt = quote.feeExempt;
  }
  if (hasContributionSplit(direction, quote.privateContributionSats)) {
    binding.privateContributionSats = text(quote.privateContributionSats, "privateContributionSats");
    binding.mainnetContributionSats = text(quote.mainnetContributionSats, "mainnetContributionSats");
    binding.withdrawalMinerFeeSats = direction === "MIXED_TO_MAINNET" ? text(quote.minerFeeSats, "minerFeeSats") : "0";
    binding.fundingFeeMaxSats = text(quote.fundingFeeMaxSats, "fundingFeeMaxSats");
  }
  binding.policyVersion = policyVersion;
  binding.prepareNonce = prepareNonce;
  binding.expiresAt = expiresAt;
  return binding;
}
