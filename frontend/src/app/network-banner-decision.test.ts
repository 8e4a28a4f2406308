import { describe, expect, it } from "vitest";
import type { BitcoinOperationalStatus } from "../api/bitcoin-status";
import { settingsText } from "../i18n/lookups";
import { networkBannerLine, type StatusQueryState } from "./network-banner-decision";

const HEALTHY: BitcoinOperationalStatus = {
  available: true,
  configuredNetwork: "mainnet",
  chain: "mainnet",
  chainCurrent: true,
  verificationProgress: 1,
  nonCustodialEnabled: true,
  nonCustodialSendEnabled: true,
  nonCustodialReceiveEnabled: true,
  nonCustodialWatchWalletReady: true,
};
const loaded = (change: Partial<BitcoinOperationalStatus>): StatusQueryState => ({ kind: "loaded", status: { ...HEALTHY, ...change } });

describe("network banner", () => {
  it.each<[string, StatusQueryState, boolean, string | null]>([
    ["loading", { kind: "loading" }, false, null],
    ["failed", { kind: "failed" }, false, "Bitcoin network status could not be verified. External Bitcoin sending is unavailable."],
    ["no record", { kind: "loaded", status: null }, false, "Bitcoin network status could not be verified. External Bitcoin sending is unavailable."],
    ["healthy mainnet", loaded({}), false, null],
    ["unavailable at half", loaded({ available: false, verificationProgress: 0.5 }), false,
      "Bitcoin network unavailable or unverified (verification progress 50.00%). External sending is disabled."],
    // availability is asked before the network: an unavailable regtest node is unavailable
    ["unavailable regtest", loaded({ available: false, configuredNetwork: "regtest", chain: "regtest", verificationProgress: 0.12345 }), true,
      "Bitcoin network unavailable or unverified (verification progress 12.35%). External sending is disabled."],
    ["regtest with client signing", loaded({ configuredNetwork: "regtest", chain: "regtest" }), true,
      "REGTEST — TEST BITCOIN ONLY. Client-signed External Send is available after local wallet unlock and session authorization. Regtest BTC has no monetary value."],
    ["regtest without client signing", loaded({ configuredNetwork: "regtest", chain: "regtest" }), false,
      "Non-production Bitcoin network: configured regtest, connected regtest. External Bitcoin sending is unavailable until the configured network is healthy, current, and authorized."],
    ["signet on signet", loaded({ configuredNetwork: "signet", chain: "signet" }), true,
      "Non-production Bitcoin network: configured signet, connected signet. External Bitcoin sending is unavailable until the configured network is healthy, current, and authorized."],
    ["mainnet configured, signet connected", loaded({ chain: "signet" }), false,
      "Non-production Bitcoin network: configured mainnet, connected signet. External Bitcoin sending is unavailable until the configured network is healthy, current, and authorized."],
    ["mainnet catching up", loaded({ chainCurrent: false, verificationProgress: 0.9981 }), false,
      "Bitcoin Core is catching up with Mainnet (verification progress 99.81%). External sending is disabled."],
  ])("%s", (_, state, clientSigning, text) => {
    const line = networkBannerLine(state, clientSigning);
    expect(line === null ? null : settingsText("en-US", line.key, line.parameters)).toBe(text);
  });
});
