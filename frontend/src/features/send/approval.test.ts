import { describe, expect, it } from "vitest";
import { ApprovalPayloadError, checkApprovalPayload, decodeApprovalPayload, type ApprovalRequest } from "./approval-payload";
import { isFeePolicyFresh } from "./fee-policy-age";
import { ReviewedPayment, reviewedPaymentKey, type ReviewedPaymentFields } from "./payment-ids";
import { privateBindingMatches } from "./private-binding-compare";

const payload = {
  approvalId: "a1", walletId: "w1", network: "regtest", expiresAt: 1_797_000_000,
  outputs: [{ role: "recipient", address: "bcrt1qdest", amountSats: 50_000 }],
  change: { amountSats: 49_000, address: "bcrt1qchange" },
  minerFeeSats: 1_000, serviceFeeSats: 0, totalDebitSats: 51_000, maximum: 0, policyVersion: 4, tierId: "standard",
};
const request: ApprovalRequest = { approvalId: "a1", network: "regtest", walletId: "w1", recipient: "bcrt1qdest", amountSats: 50_000n };

function refusal(call: () => unknown): string | undefined {
  try {
    call();
    return undefined;
  } catch (error) {
    return error instanceof ApprovalPayloadError ? error.refusal : String(error);
  }
}

describe("approval payload", () => {
  it("decodes standard base64 JSON", () => {
    const text = btoa(JSON.stringify(payload));
    expect(decodeApprovalPayload(text)).toEqual(payload);
    expect(refusal(() => decodeApprovalPayload("e30"))).toBe("unreadable");
    expect(refusal(() => decodeApprovalPayload(btoa("{"))) ).toBe("unreadable");
    expect(refusal(() => decodeApprovalPayload("_-8="))).toBe("unreadable");
    expect(refusal(() => decodeApprovalPayload(btoa("\xff\xfe")))).toBe("unreadable");
  });

  it("accepts a payload that matches the request", () => {
    expect(checkApprovalPayload(payload, request)).toBe(payload);
    const maximum = { ...payload, maximum: 50_000 };
    expect(checkApprovalPayload(maximum, { ...request, amountSats: undefined, maximum: true })).toBe(maximum);
  });

  const second = { role: "recipient", address: "bcrt1qdest", amountSats: 1 };
  it.each([
    ["outputs not a list", { outputs: {} }, "invalid"],
    ["another approval id", { approvalId: "a2" }, "invalid"],
    ["an unknown network", { network: "testnet" }, "invalid"],
    ["expiry as text", { expiresAt: "1797000000" }, "invalid"],
    ["negative miner fee", { minerFeeSats: -1 }, "invalid"],
    ["miner fee not a safe integer", { minerFeeSats: 2 ** 53 }, "invalid"],
    ["fractional service fee", { serviceFeeSats: 0.5 }, "invalid"],
    ["zero total", { totalDebitSats: 0 }, "invalid"],
    ["two recipient outputs", { outputs: [...payload.outputs, second] }, "invalid"],
    ["no recipient output", { outputs: [] }, "invalid"],
    ["two service-fee outputs", { outputs: [...payload.outputs, { role: "service_fee", address: "x", amountSats: 1 }, { role: "service_fee", address: "y", amountSats: 1 }] }, "invalid"],
    ["output amount not a safe integer", { outputs: [{ ...payload.outputs[0], amountSats: 9_007_199_254_740_992 }] }, "invalid"],
    ["output amount as text", { outputs: [{ ...payload.outputs[0], amountSats: "50000" }] }, "invalid"],
    ["zero change", { change: { amountSats: 0 } }, "invalid"],
    ["change amount as text", { change: { amountSats: "1" } }, "invalid"],
    ["another network", { network: "mainnet" }, "identity"],
    ["another wallet", { walletId: "w2" }, "identity"],
    ["a service fee", { serviceFeeSats: 10, totalDebitSats: 51_010 }, "service-fee"],
    ["a service-fee output", { outputs: [...payload.outputs, { role: "service_fee", address: "bcrt1qfee", amountSats: 10 }] }, "service-fee"],
    ["another recipient address", { outputs: [{ ...payload.outputs[0], address: "bcrt1qother" }] }, "transfer"],
    ["another recipient amount", { outputs: [{ ...payload.outputs[0], amountSats: 50_001 }], totalDebitSats: 51_001 }, "transfer"],
    ["total not outputs plus fees", { totalDebitSats: 51_001 }, "transfer"],
  ])("refuses %s as %s", (_name, change, expected) => {
    expect(refusal(() => checkApprovalPayload({ ...payload, ...change }, request))).toBe(expected);
  });

  it.each([
    ["without change", (({ change: _change, ...rest }) => rest)(payload)],
    ["with a null change", { ...payload, change: null }],
  ])("accepts a payload %s", (_name, withoutChange) => {
    expect(checkApprovalPayload(withoutChange, request).approvalId).toBe(payload.approvalId);
  });

  it("needs a positive maximum when the maximum was requested", () => {
    expect(refusal(() => checkApprovalPayload(payload, { ...request, amountSats: undefined, maximum: true }))).toBe("transfer");
  });
});

describe("reviewed payment identity", () => {
  const fields: ReviewedPaymentFields = {
    transferType: "private", routeDirection: "PRIVATE_TO_PRIVATE", sourceBalance: "private", destinationType: "private",
    network: "velmorant-test", recipient: "velmo1abc", amountSats: "1000", serviceFeeSats: "10", minerFeeSats: "0",
    totalSats: "1010", tierId: "standard", feePolicyVersion: "4", feeBps: 100, feeExemptionRevision: "3", feeExempt: false,
  };

  it("keeps the three ids while the payment is unchanged and draws new ones when it changes", () => {
    const reviewed = new ReviewedPayment();
    const first = reviewed.ids;
    expect(new Set(Object.values(first)).size).toBe(3);
    expect(Object.values(first).every((id) => /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(id))).toBe(true);
    expect(reviewed.review(reviewedPaymentKey(fields))).toBe(false);
    expect(reviewed.review(reviewedPaymentKey({ ...fields }))).toBe(false);
    expect(reviewed.ids).toBe(first);
    expect(reviewed.review(reviewedPaymentKey({ ...fields, amountSats: "1001" }))).toBe(true);
    expect(reviewed.ids.paymentIntentId).not.toBe(first.paymentIntentId);
    const second = reviewed.ids;
    reviewed.reset();
    expect(reviewed.ids).not.toBe(second);
  });

  it.each(Object.keys(fields))("the key changes with %s", (field) => {
    const value = (fields as unknown as Record<string, unknown>)[field];
    const changed = { ...fields, [field]: typeof value === "number" ? value + 1 : typeof value === "boolean" ? !value : `${String(value)}x` };
    expect(reviewedPaymentKey(changed)).not.toBe(reviewedPaymentKey(fields));
  });
});

describe("fee policy age", () => {
  it.each([
    [undefined, 1_000_000, false],
    [1_000_000, 1_000_000, true],
    [1_000_000, 1_090_000, true],
    [1_000_000, 1_090_001, false],
  ])("received %s, now %s: usable %s", (receivedAt, now, fresh) => {
    expect(isFeePolicyFresh(receivedAt, now)).toBe(fresh);
  });
});

describe("private transfer binding", () => {
  const preview = { amountSats: "1000", feeBps: 100, feePolicyVersion: "4", serviceFeeSats: "10", totalDeductedSats: "1010" };
  const intent = { recipient: "velmo1abc", feeExemptionRevision: "3", feeExempt: false };
  const binding = {
    recipient: "velmo1abc", amountSats: 1000, feeBps: "100", policyVersion: 4, serviceFeeSats: "10", totalDebitSats: "1010",
    feeExemptionRevision: 3, feeExempt: false,
  };

  it("matches when every field shows what was previewed", () => {
    expect(privateBindingMatches(binding, preview, intent)).toBe(true);
  });

  it("matches an intent without the exemption pair only to a binding naming none", () => {
    const plain = { recipient: "velmo1abc" };
    expect(privateBindingMatches({ ...binding, feeExemptionRevision: null, feeExempt: null }, preview, plain)).toBe(true);
    const { feeExemptionRevision: _revision, feeExempt: _exempt, ...bare } = binding;
    expect(privateBindingMatches(bare, preview, plain)).toBe(true);
    expect(privateBindingMatches(binding, preview, plain)).toBe(false);
    expect(privateBindingMatches({ ...binding, feeExemptionRevision: null }, preview, plain)).toBe(false);
  });

  it.each([
    ["recipient", "velmo1abd"], ["amountSats", "1001"], ["feeBps", 101], ["feeBps", null], ["policyVersion", "5"],
    ["serviceFeeSats", "11"], ["totalDebitSats", "1011"], ["feeExemptionRevision", "4"], ["feeExempt", "false"], ["feeExempt", true],
  ])("differs in %s = %j", (field, value) => {
    expect(privateBindingMatches({ ...binding, [field]: value }, preview, intent)).toBe(false);
  });
});
