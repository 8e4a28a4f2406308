import { describe, expect, it } from "vitest";
import { ORIGINAL_ROUTE_TEXT, rebuildOriginalBinding, routeIdentity } from "./original-route-binding";
import { isCancellable, isContinuation, isResumable, ROUTE_STATES } from "./route-states";

describe("route predicates", () => {
  it("knows the eighteen states in order", () => {
    expect(ROUTE_STATES).toHaveLength(18);
    expect(ROUTE_STATES.indexOf("BRIDGE_CONFIRMED")).toBe(8);
  });

  // direction, state, extra fields, resumable, cancellable, continuation
  it.each([
    ["MAINNET_TO_PRIVATE", "CREATED", {}, true, true, false],
    ["MAINNET_TO_PRIVATE", "FUNDING_PREPARED", { approvalState: "ISSUED" }, true, true, false],
    ["MAINNET_TO_PRIVATE", "FUNDING_PREPARED", { approvalState: "SIGNED" }, false, false, false],
    ["MAINNET_TO_PRIVATE", "FUNDING_PREPARED", { signingAttempted: true }, false, false, false],
    ["MAINNET_TO_PRIVATE", "FUNDING_SIGNED", {}, false, false, false],
    ["MAINNET_TO_PRIVATE", "PRIVATE_CREDITED", {}, false, true, false],
    ["MAINNET_TO_PRIVATE", "PRIVATE_CREDITED", { signingAttempted: true }, false, false, false],
    ["MAINNET_TO_PRIVATE", "BRIDGE_CONFIRMED", {}, false, false, false],
    ["MIXED_TO_MAINNET", "RESERVED", {}, true, true, false],
    ["MIXED_TO_MAINNET", "BRIDGE_CONFIRMED", {}, true, true, true],
    ["MIXED_TO_MAINNET", "RESERVE_WITHDRAWAL_PREPARED", {}, true, true, true],
    ["MIXED_TO_MAINNET", "FUNDING_CONFIRMING", {}, false, false, false],
    ["PRIVATE_TO_MAINNET", "RESERVE_WITHDRAWAL_PREPARED", {}, true, true, true],
    ["PRIVATE_TO_MAINNET", "CREATED", {}, false, true, false],
    ["PRIVATE_TO_MAINNET", "CREATED", { fundingTxid: "ab".repeat(32) }, false, false, false],
    ["PRIVATE_TO_MAINNET", "CREATED", { reserveWithdrawalTxid: "ab".repeat(32) }, false, false, false],
    ["PRIVATE_TO_MAINNET", "FUNDING_PREPARED", {}, false, false, false],
    ["PRIVATE_TO_MAINNET", "RESERVE_WITHDRAWAL_SIGNED", {}, false, false, false],
    ["PRIVATE_TO_MAINNET", "BRIDGE_CONFIRMED", {}, false, false, true],
    ["MIXED_TO_MAINNET", "COMPLETED", {}, false, false, false],
  ])("%s in %s %j: resumable %s, cancellable %s, continuation %s", (direction, state, extra, resumable, cancellable, continuation) => {
    const route = { direction, state, ...extra };
    expect([isResumable(route), isCancellable(route), isContinuation(route)]).toEqual([resumable, cancellable, continuation]);
  });
});

describe("rebuilding an original route's binding", () => {
  const binding = {
    kind: "balance_route", walletId: "w1", routeDirection: "MIXED_TO_MAINNET", network: "regtest", recipient: "bcrt1qdest",
    amountSats: "100000", serviceFeeSats: "400", tierId: "standard", maxFeeSats: "500", totalDebitSats: "101200",
    privateContributionSats: "40000", mainnetContributionSats: "60900", withdrawalMinerFeeSats: "500", fundingFeeMaxSats: "300",
    policyVersion: "4", prepareNonce: "n1", expiresAt: "2026-12-16T10:00:00.000Z", customerPolicySha256: "old",
  };
  const route = {
    id: "r1", direction: "MIXED_TO_MAINNET", network: "regtest", destination: "bcrt1qdest", amountSats: "100000", serviceFeeSats: "400",
    minerFeeSats: "500", totalDebitSats: "101200", privateContributionSats: "40000", mainnetContributionSats: "60900",
    fundingFeeMaxSats: "300", authorizationBinding: binding,
  };
  const now = new Date("2026-12-16T11:00:00.000Z");

  it("sets the operation, a ten-minute expiry and the policy digest", async () => {
    const rebuilt = await rebuildOriginalBinding(route, "w1", now, "abc");
    expect(rebuilt).toEqual({
      ...binding,
      operationId: "r1",
      expiresAt: "2026-12-16T11:10:00.000Z",
      customerPolicySha256: "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    });
    expect(await rebuildOriginalBinding(route, "w1", now)).not.toHaveProperty("customerPolicySha256");
  });

  it.each([
    ["no binding", { authorizationBinding: undefined }, "w1"],
    ["another kind", { authorizationBinding: { ...binding, kind: "private" } }, "w1"],
    ["another wallet", {}, "w2"],
    ["another destination", { destination: "bcrt1qother" }, "w1"],
    ["another miner fee", { minerFeeSats: "501" }, "w1"],
    ["another Private contribution", { privateContributionSats: "1" }, "w1"],
    ["no identity", { id: undefined }, "w1"],
    ["disagreeing identities", { routeId: "r2" }, "w1"],
  ])("refuses %s", async (_name, change, walletId) => {
    await expect(rebuildOriginalBinding({ ...route, ...change }, walletId, now)).rejects.toThrow(ORIGINAL_ROUTE_TEXT);
  });

  it.each([
    [{ id: "a" }, "a"], [{ routeId: "b" }, "b"], [{ id: "a", routeId: "a" }, "a"], [{ id: "a", routeId: "b" }, undefined], [{}, undefined],
  ])("identity of %j is %s", (route, identity) => expect(routeIdentity(route)).toBe(identity));
});
