import { describe, expect, it } from "vitest";
import type { BitcoinOperationalStatus } from "../../api/bitcoin-status";
import { clientOwnedAvailable, receiveMode, receiveNetworkNaming } from "./receive-mode";

const REGTEST: BitcoinOperationalStatus = {
  available: true,
  configuredNetwork: "regtest",
  chain: "regtest",
  chainCurrent: true,
  verificationProgress: 1,
  nonCustodialEnabled: true,
  nonCustodialSendEnabled: true,
  nonCustodialReceiveEnabled: false,
  nonCustodialWatchWalletReady: false,
};
const MAINNET = { ...REGTEST, configuredNetwork: "mainnet", chain: "mainnet", nonCustodialEnabled: false };

describe("receiveMode", () => {
  it.each<[string, Partial<BitcoinOperationalStatus> | null, boolean, string]>([
    ["outside the desktop", {}, false, "The Velmorant desktop wallet is required to generate this address"],
    ["no status yet", null, true, "Bitcoin network status is still loading"],
    ["unavailable", { available: false }, true, "Bitcoin network status is unavailable"],
    ["signet configured, regtest connected", { configuredNetwork: "signet" }, true, "Bitcoin network configuration does not match the connected node"],
    ["stale node", { chainCurrent: false }, true, "Bitcoin node is stale or not synchronized"],
    ["regtest, client keys", {}, true, "client-owned"],
    ["regtest, service keys", { nonCustodialEnabled: false }, true, "legacy-custody"],
    ["signet, service keys", { configuredNetwork: "signet", chain: "signet", nonCustodialEnabled: false }, true, "legacy-custody"],
    ["mainnet without a ready watch wallet", { ...MAINNET, nonCustodialReceiveEnabled: true }, true,
      "Mainnet CLIENT receiving requires a ready non-custodial watch-only wallet"],
    ["mainnet ready", { ...MAINNET, nonCustodialReceiveEnabled: true, nonCustodialWatchWalletReady: true }, true, "client-owned"],
  ])("%s: %s", (_, change, inDesktop, expected) => {
    const status = change === null ? null : { ...REGTEST, ...change };
    let outcome: string;
    try {
      outcome = receiveMode(status, inDesktop);
    } catch (error) {
      outcome = (error as Error).message;
    }
    expect(outcome).toBe(expected);
  });

  it.each<[Partial<BitcoinOperationalStatus> | null, boolean]>([
    [null, false],
    [{}, true],
    [{ nonCustodialEnabled: false }, false],
    [{ ...MAINNET, nonCustodialEnabled: true, nonCustodialReceiveEnabled: true }, false],
    [{ ...MAINNET, nonCustodialReceiveEnabled: true, nonCustodialWatchWalletReady: true }, true],
  ])("client-owned receiving offered for %o: %s", (change, offered) => {
    expect(clientOwnedAvailable(change === null ? null : { ...REGTEST, ...change })).toBe(offered);
  });

  it.each([
    ["mainnet", "txMainnet", "bc1"],
    ["signet", "txSignet", "tb1"],
    ["regtest", "txRegtest", "bcrt1"],
    [undefined, "txCheckingNode", "bcrt1"],
  ])("%s is named %s with prefix %s", (chain, labelKey, prefix) => {
    expect(receiveNetworkNaming(chain)).toEqual({ labelKey, prefix });
  });
});
