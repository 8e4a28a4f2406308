// Which Bitcoin address the receive screen may show for the service's status: one the desktop
// wallet derives itself ("client-owned") or one the service issues ("legacy-custody"). The first
// failing condition throws its message.

import type { BitcoinOperationalStatus } from "../../api/bitcoin-status";

export type ReceiveMode = "client-owned" | "legacy-custody";

export const RECEIVE_DESKTOP_REQUIRED = "The Velmorant desktop wallet is required to generate this address";
export const RECEIVE_STATUS_LOADING = "Bitcoin network status is still loading";
export const RECEIVE_STATUS_UNAVAILABLE = "Bitcoin network status is unavailable";
export const RECEIVE_NETWORK_MISMATCH = "Bitcoin network configuration does not match the connected node";
export const RECEIVE_NODE_STALE = "Bitcoin node is stale or not synchronized";
export const RECEIVE_MAINNET_WATCH_WALLET = "Mainnet CLIENT receiving requires a ready non-custodial watch-only wallet";

type ModeFields = Pick<
  BitcoinOperationalStatus,
  | "available"
  | "configuredNetwork"
  | "chain"
  | "chainCurrent"
  | "nonCustodialEnabled"
  | "nonCustodialReceiveEnabled"
  | "nonCustodialWatchWalletReady"
>;

export function receiveMode(status: ModeFields | null | undefined, inDesktop: boolean): ReceiveMode {
  if (!inDesktop) throw new Error(RECEIVE_DESKTOP_REQUIRED);
  if (status === null || status === undefined) throw new Error(RECEIVE_STATUS_LOADING);
  if (!status.available) throw new Error(RECEIVE_STATUS_UNAVAILABLE);
  if (status.configuredNetwork !== status.chain) throw new Error(RECEIVE_NETWORK_MISMATCH);
  if (!status.chainCurrent) throw new Error(RECEIVE_NODE_STALE);
  if (status.chain === "mainnet") {
    if (!(status.nonCustodialReceiveEnabled && status.nonCustodialWatchWalletReady)) throw new Error(RECEIVE_MAINNET_WATCH_WALLET);
    return "client-owned";
  }
  return status.nonCustodialEnabled ? "client-owned" : "legacy-custody";
}

/** Whether client-owned receiving is offered (decides the button text and the hint only). */
export function clientOwnedAvailable(status: ModeFields | null | undefined): boolean {
  if (status === null || status === undefined) return false;
  if (status.configuredNetwork === "mainnet") return status.nonCustodialReceiveEnabled && status.nonCustodialWatchWalletReady;
  return status.nonCustodialEnabled;
}

export type ReceiveNetworkLabelKey = "txMainnet" | "txSignet" | "txRegtest" | "txCheckingNode";

/** The network label and address prefix of the connected chain (none known: checking, "bcrt1"). */
export function receiveNetworkNaming(chain: string | undefined): { labelKey: ReceiveNetworkLabelKey; prefix: string } {
  if (chain === "mainnet") return { labelKey: "txMainnet", prefix: "bc1" };
  if (chain === "signet") return { labelKey: "txSignet", prefix: "tb1" };
  if (chain === "regtest") return { labelKey: "txRegtest", prefix: "bcrt1" };
  return { labelKey: "txCheckingNode", prefix: "bcrt1" };
}
