import { describe, expect, it } from "vitest";
import { clientSigningAvailable, externalSendingPossible, networkNaming } from "./bitcoin-capability";
import { fundsCheckPlan, submitEnabled, type FundsCheckInputs } from "./funds-check-plan";
import { routeNetworkFeeLimit, routeSplitText } from "./route-split-text";

const status = {
  available: true, chain: "regtest", configuredNetwork: "regtest", chainCurrent: true, nonCustodialEnabled: true, nonCustodialSendEnabled: false,
};

describe("Bitcoin capability", () => {
  // change, client signing, external sending
  it.each([
    [{}, true, true],
    [{ nonCustodialEnabled: false }, false, true],
    [{ chainCurrent: false }, false, false],
    [{ chain: "signet" }, false, false],
    [{ available: false }, false, false],
    [{ chain: "signet", configuredNetwork: "signet" }, true, true],
    [{ chain: "mainnet", configuredNetwork: "mainnet" }, false, true],
    [{ chain: "mainnet", configuredNetwork: "mainnet", nonCustodialEnabled: false, nonCustodialSendEnabled: true }, true, true],
  ])("%j: client signing %s, external sending %s", (change, client, external) => {
    expect(clientSigningAvailable({ ...status, ...change }, true)).toBe(client);
    expect(externalSendingPossible({ ...status, ...change }, true)).toBe(external);
  });

  it("offers nothing outside the desktop window or without a status", () => {
    expect(clientSigningAvailable(status, false)).toBe(false);
    expect(externalSendingPossible(status, false)).toBe(false);
    expect(externalSendingPossible(undefined, true)).toBe(false);
  });

  it.each([["regtest", "txRegtest", "bcrt1"], ["signet", "txSignet", "tb1"], ["mainnet", "txBitcoinMainnet", "bc1"], ["odd", "txBitcoinMainnet", "bc1"]])(
    "%s is named %s with prefix %s",
    (chain, labelKey, prefix) => expect(networkNaming(chain)).toEqual({ labelKey, prefix }),
  );
});

describe("funds check plan", () => {
  const inputs: FundsCheckInputs = {
    walletId: "w1", hasFeePolicy: true, type: "bitcoin", recipient: "bcrt1qdest", amount: "0.001", recipientValid: true,
    privateBalanceSats: "5000", fundingSource: "private-first",
  };
  it.each([
    [{}, "request"],
    [{ walletId: undefined }, "clear"],
    [{ hasFeePolicy: false }, "clear"],
    [{ recipient: "  " }, "clear"],
    [{ amount: "0" }, "clear"],
    [{ amount: "0.000000001" }, "clear"],
    [{ recipientValid: false }, "clear"],
    [{ privateBalanceSats: undefined }, "wait"],
    [{ privateBalanceSats: "0" }, "client-check"],
    [{ fundingSource: "mainnet-only" }, "client-check"],
    [{ type: "private", privateBalanceSats: undefined }, "request"],
    [{ type: "private", privateBalanceSats: "0" }, "request"],
  ] as const)("%j gives %s", (change, plan) => {
    expect(fundsCheckPlan({ ...inputs, ...change })).toBe(plan);
  });

  it.each([
    [false, { fingerprint: "f", state: "ready" }, "f", true],
    [false, { fingerprint: "f", state: "client-check" }, "f", true],
    [true, { fingerprint: "f", state: "ready" }, "f", false],
    [false, { fingerprint: "g", state: "ready" }, "f", false],
    [false, { fingerprint: "f", state: "checking" }, "f", false],
    [false, { fingerprint: "f", state: "blocked" }, "f", false],
    [false, undefined, "f", false],
  ] as const)("busy %s, check %j, fingerprint %s: enabled %s", (busy, check, fingerprint, enabled) => {
    expect(submitEnabled(busy, check, fingerprint)).toBe(enabled);
  });
});

describe("route split sentence", () => {
  it("explains a mainnet-funded Private payment", () => {
    expect(routeSplitText({ direction: "MAINNET_TO_PRIVATE", amountSats: "50000", minerFeeSats: "400", fundingFeeMaxSats: "400", privateContributionSats: "0" })).toBe(
      "The recipient amount is funded from Mainnet. The Private service fee is zero. The Bitcoin funding network fee is shown below.",
    );
    expect(routeSplitText({ direction: "PRIVATE_TO_MAINNET", amountSats: "1", minerFeeSats: "1", fundingFeeMaxSats: "0" })).toBeUndefined();
  });

  it("splits a mixed route", () => {
    expect(
      routeSplitText({
        direction: "MIXED_TO_MAINNET", amountSats: "100000", minerFeeSats: "500", fundingFeeMaxSats: "300",
        privateContributionSats: "40000", mainnetContributionSats: "60900",
      }),
    ).toBe(
      "Uses 40000 sats from Velmorant Private and 60900 sats from confirmed Mainnet, plus a Mainnet funding fee up to 300 sats. " +
        "Of the recipient amount, 40000 sats are Private-funded and 60000 sats are Mainnet-funded. " +
        "The service fee applies only to the Private-funded recipient amount. The recipient transaction's network fee is 500 sats.",
    );
  });

  it("caps the Private-funded part at the amount for a chain-funded Private payment", () => {
    expect(
      routeSplitText({
        direction: "MAINNET_TO_PRIVATE", amountSats: "1000", minerFeeSats: "400", fundingFeeMaxSats: "400",
        privateContributionSats: "1010", mainnetContributionSats: "0",
      }),
    ).toContain("Of the recipient amount, 1000 sats are Private-funded and 0 sats are Mainnet-funded. The service fee applies only to the Private-funded recipient amount. Delivery follows funding confirmation and the selected Private settlement tier.");
  });

  it.each([["MIXED_TO_MAINNET", 800n], ["PRIVATE_TO_MAINNET", 500n], ["MAINNET_TO_PRIVATE", 500n]])("%s network-fee limit is %s", (direction, limit) => {
    expect(routeNetworkFeeLimit({ direction, minerFeeSats: "500", fundingFeeMaxSats: "300" })).toBe(limit);
  });
});
