// What the service's Bitcoin status allows on the send screen, and how its network is named.

import type { BitcoinOperationalStatus } from "../../api/bitcoin-status";

type StatusFields = Pick<
  BitcoinOperationalStatus,
  "available" | "chain" | "configuredNetwork" | "chainCurrent" | "nonCustodialEnabled" | "nonCustodialSendEnabled"
>;

function chainReady(status: StatusFields): boolean {
  return status.available && status.chain === status.configuredNetwork && status.chainCurrent;
}

/** The wallet can sign an on-chain payment itself (only inside the desktop window). */
export function clientSigningAvailable(status: StatusFields | undefined, inDesktop: boolean): boolean {
  if (!inDesktop || status === undefined || !chainReady(status)) return false;
  const mainnetSend = status.configuredNetwork === "mainnet" && status.nonCustodialSendEnabled;
  const enabled = status.nonCustodialEnabled || mainnetSend;
  const network = status.configuredNetwork === "regtest" || status.configuredNetwork === "signet" || mainnetSend;
  return enabled && network;
}

/** The "bitcoin" transfer type may be chosen. */
export function externalSendingPossible(status: StatusFields | undefined, inDesktop: boolean): boolean {
  return clientSigningAvailable(status, inDesktop) || (inDesktop && status !== undefined && chainReady(status));
}

export type NetworkLabelKey = "txRegtest" | "txSignet" | "txBitcoinMainnet";

/** The label key and address prefix of a chain. */
export function networkNaming(chain: string): { labelKey: NetworkLabelKey; prefix: string } {
  if (chain === "regtest") return { labelKey: "txRegtest", prefix: "bcrt1" };
  if (chain === "signet") return { labelKey: "txSignet", prefix: "tb1" };
  return { labelKey: "txBitcoinMainnet", prefix: "bc1" };
}
