// The preview's sentence on how a route's funds are split between the two balances.

import { isSatsText } from "./amounts";

export interface RouteSplitFields {
  direction: string;
  amountSats: string;
  minerFeeSats: string;
  fundingFeeMaxSats: string;
  privateContributionSats?: string;
  mainnetContributionSats?: string;
}

/** The sentence, or undefined when the route has none to show. */
export function routeSplitText(route: RouteSplitFields): string | undefined {
  const C = BigInt(isSatsText(route.privateContributionSats) ? route.privateContributionSats : "0");
  const M = isSatsText(route.mainnetContributionSats) ? route.mainnetContributionSats : "0";
  if (C === 0n) {
    return route.direction === "MAINNET_TO_PRIVATE"
      ? "The recipient amount is funded from Mainnet. The Private service fee is zero. The Bitcoin funding network fee is shown below."
      : undefined;
  }
  const amount = BigInt(route.amountSats);
  const P = C < amount ? C : amount;
  const R = amount - P;
  const tail =
    route.direction === "MIXED_TO_MAINNET"
      ? `The recipient transaction's network fee is ${route.minerFeeSats} sats.`
      : "Delivery follows funding confirmation and the selected Private settlement tier.";
  return (
    `Uses ${C} sats from Velmorant Private and ${M} sats from confirmed Mainnet, plus a Mainnet funding fee up to ` +
    `${route.fundingFeeMaxSats} sats. Of the recipient amount, ${P} sats are Private-funded and ${R} sats are Mainnet-funded. ` +
    `The service fee applies only to the Private-funded recipient amount. ${tail}`
  );
}

/** A route's network-fee limit: the withdrawal fee, plus the funding fee limit for mixed funding. */
export function routeNetworkFeeLimit(route: Pick<RouteSplitFields, "direction" | "minerFeeSats" | "fundingFeeMaxSats">): bigint {
  const fee = BigInt(route.minerFeeSats);
  return route.direction === "MIXED_TO_MAINNET" ? fee + BigInt(route.fundingFeeMaxSats) : fee;
}
