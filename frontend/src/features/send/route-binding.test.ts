import { describe, expect, it } from "vitest";
import { INVALID_POLICY_VERSION, normalizePolicyVersion } from "./policy-version";
import { BINDING_CHANGED_TEXT, BINDING_QUOTE_TEXT, checkFeeExemption, compareAnsweredBinding, compareBindingWithQuote, FEE_EXEMPTION_TEXT } from "./route-binding-compare";
import { routeBindingRequest } from "./route-binding-request";

const mixedQuote = {
  direction: "MIXED_TO_MAINNET", network: "regtest", destination: "bcrt1qdest", tierId: "standard", policyVersion: "4",
  amountSats: "100000", serviceFeeSats: "400", minerFeeSats: "500", totalRequiredSats: "101200",
  privateContributionSats: "40000", mainnetContributionSats: "60900", fundingFeeMaxSats: "300",
};
const chainToPrivateQuote = {
  direction: "MAINNET_TO_PRIVATE", network: "regtest", destination: "velmo1abc", tierId: "economy", policyVersion: "4",
  amountSats: "50000", serviceFeeSats: "0", minerFeeSats: "400", totalRequiredSats: "50400",
  privateContributionSats: "0", mainnetContributionSats: "0", fundingFeeMaxSats: "400", feeExemptionRevision: "3", feeExempt: false,
};
const withdrawalQuote = { ...mixedQuote, direction: "PRIVATE_TO_MAINNET", privateContributionSats: "0", mainnetContributionSats: "0", fundingFeeMaxSats: "0" };
const stamp = { policyVersion: "4", prepareNonce: "6f1c0c52-8d0e-4a57-9d1f-0a9b1f6c2e11", expiresAt: "2026-12-16T11:15:00.000Z" };

describe("route binding request", () => {
  it("lists a mixed route's fields in order with the withdrawal fee", () => {
    const binding = routeBindingRequest({ quote: mixedQuote, privatePayment: false, ...stamp });
    expect(JSON.stringify(binding)).toBe(
      '{"routeDirection":"MIXED_TO_MAINNET","network":"regtest","recipient":"bcrt1qdest","amountSats":"100000","serviceFeeSats":"400",' +
        '"tierId":"standard","maxFeeSats":"500","totalDebitSats":"101200","privateContributionSats":"40000","mainnetContributionSats":"60900",' +
        '"withdrawalMinerFeeSats":"500","fundingFeeMaxSats":"300","policyVersion":"4","prepareNonce":"6f1c0c52-8d0e-4a57-9d1f-0a9b1f6c2e11",' +
        '"expiresAt":"2026-12-16T11:15:00.000Z"}',
    );
  });

  it("adds the fee exemption only for a Private payment funded from the chain", () => {
    expect(Object.keys(routeBindingRequest({ quote: chainToPrivateQuote, privatePayment: true, ...stamp }))).toEqual([
      "routeDirection", "network", "recipient", "amountSats", "serviceFeeSats", "tierId", "maxFeeSats", "totalDebitSats",
      "feeExemptionRevision", "feeExempt", "policyVersion", "prepareNonce", "expiresAt",
    ]);
    expect(routeBindingRequest({ quote: chainToPrivateQuote, privatePayment: false, ...stamp })).not.toHaveProperty("feeExempt");
  });

  it("gives a positive Private contribution outside mixed funding a zero withdrawal fee", () => {
    const binding = routeBindingRequest({ quote: { ...chainToPrivateQuote, privateContributionSats: "20000", mainnetContributionSats: "30000" }, privatePayment: true, ...stamp });
    expect(binding.withdrawalMinerFeeSats).toBe("0");
    expect(routeBindingRequest({ quote: withdrawalQuote, privatePayment: false, ...stamp })).not.toHaveProperty("privateContributionSats");
  });
});

describe("binding comparisons", () => {
  const requested = routeBindingRequest({ quote: mixedQuote, privatePayment: false, ...stamp });
  const answered = { ...requested, kind: "balance_route", walletId: "w1", networkFeeSats: "500" };

  it("keeps the answered binding, frozen", () => {
    const kept = compareAnsweredBinding(requested, answered);
    expect(kept).toEqual(answered);
    expect(Object.isFrozen(kept)).toBe(true);
    expect(() => compareBindingWithQuote(kept, mixedQuote)).not.toThrow();
  });

  it.each([
    ["routeDirection", "PRIVATE_TO_MAINNET"], ["network", "mainnet"], ["recipient", "bcrt1qother"], ["amountSats", "100001"],
    ["serviceFeeSats", "401"], ["tierId", "express"], ["maxFeeSats", "501"], ["totalDebitSats", "101201"], ["policyVersion", "5"],
    ["prepareNonce", "0d3b3a4e-1111-4a57-9d1f-0a9b1f6c2e11"], ["expiresAt", "2026-12-16T11:16:00.000Z"], ["operationId", "r1"],
    ["customerPolicySha256", "00"], ["feeExemptionRevision", "3"], ["feeExempt", false], ["privateContributionSats", "39999"],
    ["mainnetContributionSats", "60901"], ["withdrawalMinerFeeSats", "0"], ["fundingFeeMaxSats", "301"],
  ])("an answer with another %s stops", (field, value) => {
    expect(() => compareAnsweredBinding(requested, { ...answered, [field]: value })).toThrow(
      `balance route authorization binding field ${field} no longer matches preview`,
    );
  });

  it("compares every key of a rebuilt binding", () => {
    const rebuilt = { ...answered, operationId: "r1" };
    expect(() => compareAnsweredBinding(rebuilt, { ...rebuilt })).not.toThrow();
    expect(() => compareAnsweredBinding(rebuilt, { ...rebuilt, networkFeeSats: "501" })).toThrow(BINDING_CHANGED_TEXT);
    expect(() => compareAnsweredBinding(rebuilt, { ...rebuilt, extra: "x" })).toThrow(BINDING_CHANGED_TEXT);
    const { walletId: _w, ...withoutWallet } = rebuilt;
    expect(() => compareAnsweredBinding(rebuilt, withoutWallet)).toThrow(BINDING_CHANGED_TEXT);
  });

  it.each([
    ["routeDirection", "PRIVATE_TO_MAINNET"], ["network", "signet"], ["recipient", "bcrt1qx"], ["amountSats", "1"], ["serviceFeeSats", "1"],
    ["tierId", "x"], ["maxFeeSats", "1"], ["totalDebitSats", "1"], ["policyVersion", 4], ["privateContributionSats", "1"],
    ["mainnetContributionSats", "1"], ["fundingFeeMaxSats", "1"],
  ])("a kept binding with another %s no longer matches the quote", (field, value) => {
    expect(() => compareBindingWithQuote({ ...answered, [field]: value }, mixedQuote)).toThrow(BINDING_QUOTE_TEXT);
  });

  it.each([
    ["matching", {}, {}, true],
    ["revision as a number in the binding", { feeExemptionRevision: 3 }, {}, true],
    ["another revision", { feeExemptionRevision: "4" }, {}, false],
    ["another flag", { feeExempt: true }, {}, false],
    ["no revision in the binding", { feeExemptionRevision: undefined }, {}, false],
    ["quote revision 0", { feeExemptionRevision: "0" }, { feeExemptionRevision: "0" }, false],
    ["quote flag as text", { feeExempt: "false" }, { feeExempt: "false" }, false],
  ])("fee exemption: %s", (_name, bindingChange, quoteChange, holds) => {
    const binding = { ...routeBindingRequest({ quote: chainToPrivateQuote, privatePayment: true, ...stamp }), ...bindingChange };
    const check = () => checkFeeExemption(binding, { ...chainToPrivateQuote, ...quoteChange });
    if (holds) expect(check).not.toThrow();
    else expect(check).toThrow(FEE_EXEMPTION_TEXT);
  });

  it("skips the fee exemption for other directions and when neither side has it", () => {
    expect(() => checkFeeExemption({ feeExempt: true }, mixedQuote)).not.toThrow();
    const { feeExemptionRevision: _r, feeExempt: _f, ...bare } = chainToPrivateQuote;
    expect(() => checkFeeExemption({}, bare)).not.toThrow();
  });
});

describe("policy version", () => {
  it.each([[4, "4"], ["12", "12"]])("%j is %j", (value, text) => expect(normalizePolicyVersion(value)).toBe(text));
  it.each([0, -1, 1.5, 2 ** 53, "0", "01", "", " 4", null, undefined, true])("%j is refused", (value) => {
    expect(() => normalizePolicyVersion(value)).toThrow(INVALID_POLICY_VERSION);
  });
});
