// The preview's sentence on how a route's funds are split between the two balances, in the
// reader's language (other locales' texts come with each locale's chunk).

import { DEFAULT_LOCALE, fillPlaceholders } from "../../i18n";
import { chunkedText, defineChunkedTable } from "../../i18n/chunked-table";
import { isSatsText } from "./amounts";

const routeSplitEn = {
  mainnetFunded: "The recipient amount is funded from Mainnet. The Private service fee is zero. The Bitcoin funding network fee is shown below.",
  split:
    "Uses {private} sats from Velmorant Private and {mainnet} sats from confirmed Mainnet, plus a Mainnet funding fee up to {fundingFee} sats. " +
    "Of the recipient amount, {privateFunded} sats are Private-funded and {mainnetFunded} sats are Mainnet-funded. " +
    "The service fee applies only to the Private-funded recipient amount.",
  payoutFee: "The recipient transaction's network fee is {fee} sats.",
  delivery: "Delivery follows funding confirmation and the selected Private settlement tier.",
} as const;

export const routeSplitTable = defineChunkedTable("routeSplit", "route split", routeSplitEn);

function text(locale: string, key: keyof typeof routeSplitEn, parameters?: Readonly<Record<string, string>>): string {
  return fillPlaceholders(chunkedText(routeSplitTable, locale, key), parameters);
}

export interface RouteSplitFields {
  direction: string;
  amountSats: string;
  minerFeeSats: string;
  fundingFeeMaxSats: string;
  privateContributionSats?: string;
  mainnetContributionSats?: string;
}

/** The sentence, or undefined when the route has none to show. */
export function routeSplitText(route: RouteSplitFields, locale: string = DEFAULT_LOCALE): string | undefined {
  const C = BigInt(isSatsText(route.privateContributionSats) ? route.privateContributionSats : "0");
  const M = isSatsText(route.mainnetContributionSats) ? route.mainnetContributionSats : "0";
  if (C === 0n) {
    return route.direction === "MAINNET_TO_PRIVATE" ? text(locale, "mainnetFunded") : undefined;
  }
  const amount = BigInt(route.amountSats);
  const P = C < amount ? C : amount;
  const R = amount - P;
  const tail = route.direction === "MIXED_TO_MAINNET" ? text(locale, "payoutFee", { fee: route.minerFeeSats }) : text(locale, "delivery");
  const split = text(locale, "split", {
    private: C.toString(),
    mainnet: M,
    fundingFee: route.fundingFeeMaxSats,
    privateFunded: P.toString(),
    mainnetFunded: R.toString(),
  });
  return `${split} ${tail}`;
}

/** A route's network-fee limit: the withdrawal fee, plus the funding fee limit for mixed funding. */
export function routeNetworkFeeLimit(route: Pick<RouteSplitFields, "direction" | "minerFeeSats" | "fundingFeeMaxSats">): bigint {
  const fee = BigInt(route.minerFeeSats);
  return route.direction === "MIXED_TO_MAINNET" ? fee + BigInt(route.fundingFeeMaxSats) : fee;
}
