// Which line the Bitcoin network banner shows for the service's operational status (first match
// wins), with its placeholders. The texts are settings texts.

import type { BitcoinOperationalStatus } from "../api/bitcoin-status";

export type NetworkBannerKey =
  | "bitcoinStatusUnavailable"
  | "bitcoinUnavailable"
  | "bitcoinRegtestClientSigningReady"
  | "bitcoinNonProduction"
  | "bitcoinCatchingUp";

export interface NetworkBannerLine {
  key: NetworkBannerKey;
  parameters?: Record<string, string>;
}

export type StatusQueryState =
  | { kind: "loading" }
  | { kind: "failed" }
  | { kind: "loaded"; status: BitcoinOperationalStatus | null | undefined };

/** The verification progress as a percentage with exactly two decimals (0.5 is "50.00"). */
export function progressPercent(verificationProgress: number): string {
  return Number.isFinite(verificationProgress) ? (verificationProgress * 100).toFixed(2) : "0.00";
}

/** The line to show, or null for none. `clientSigning` is the send screens' client-signing flag. */
export function networkBannerLine(query: StatusQueryState, clientSigning: boolean): NetworkBannerLine | null {
  if (query.kind === "loading") return null;
  if (query.kind === "failed" || query.status === null || query.status === undefined) return { key: "bitcoinStatusUnavailable" };
  const status = query.status;
  if (status.available && status.configuredNetwork === "mainnet" && status.chain === "mainnet" && status.chainCurrent) return null;
  const progress = progressPercent(status.verificationProgress);
  if (!status.available) return { key: "bitcoinUnavailable", parameters: { progress } };
  if (status.configuredNetwork === "regtest" && clientSigning) return { key: "bitcoinRegtestClientSigningReady" };
  if (status.configuredNetwork !== "mainnet" || status.chain !== "mainnet") {
    return { key: "bitcoinNonProduction", parameters: { configured: status.configuredNetwork, connected: status.chain } };
  }
  return { key: "bitcoinCatchingUp", parameters: { progress } };
}
