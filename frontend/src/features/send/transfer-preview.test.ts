import { describe, expect, it } from "vitest";
import type { ApprovalPayload } from "./approval-payload";
import { APPROVAL_ECONOMICS_TEXT, previewFromApproval, previewFromRoute } from "./transfer-preview";

const payload: ApprovalPayload = {
  approvalId: "a1", walletId: "w1", network: "regtest", expiresAt: 1_797_000_000,
  outputs: [{ role: "recipient", address: "bcrt1qdest", amountSats: 50_000 }],
  change: { amountSats: 49_000 }, minerFeeSats: 1_000, serviceFeeSats: 0, totalDebitSats: 51_000, policyVersion: 4,
};

describe("transfer preview", () => {
  it("is built from an approval's economics", () => {
    const preview = previewFromApproval(payload, "en-US", "11:30");
    expect(preview).toMatchObject({
      transferType: "bitcoin", amount: 0.0005, amountSats: "50000", serviceFeeSats: "0", minerFeeSats: "1000", minerFee: 0.00001,
      totalDeductedSats: "51000", estimatedWindow: "Approval expires 11:30", tierName: "Signed approval", selectedTierId: "external",
      timingText: "Bitcoin network", internalFeeEnabled: false, feeRateGbpMinorPerBtc: "0", feePolicyVersion: "4", feeBps: 0,
    });
  });

  it.each([
    ["a total that does not add up", { totalDebitSats: 51_001 }],
    ["a fee figure without its output", { serviceFeeSats: 5, totalDebitSats: 51_005 }],
    ["no recipient output", { outputs: [] }],
  ])("refuses %s", (_name, change) => {
    expect(() => previewFromApproval({ ...payload, ...change }, "en-US", "11:30")).toThrow(APPROVAL_ECONOMICS_TEXT);
  });

  const quote = {
    direction: "MIXED_TO_MAINNET", amountSats: "100000", serviceFeeSats: "400", minerFeeSats: "500", fundingFeeMaxSats: "300",
    totalRequiredSats: "101200", feeBps: 100, feeRateGbpMinorPerBtc: "5200000",
  };
  const tier = { name: "Standard", windowText: "up to 1 day" };

  it("shows an external route's whole network-fee limit", () => {
    expect(previewFromRoute(quote, true, tier, "4", "en-US")).toMatchObject({
      transferType: "bitcoin", minerFeeSats: "800", feePercent: 1, totalDeductedSats: "101200", selectedTierId: "balance-routing",
      estimatedWindow: "up to 1 day", feeRateGbpMinorPerBtc: "0", feePolicyVersion: "4",
    });
  });

  it("keeps a chain-funded Private payment's fee exemption and waits for confirmation", () => {
    const preview = previewFromRoute(
      { ...quote, direction: "MAINNET_TO_PRIVATE", feeExemptionRevision: "3", feeExempt: false }, false, tier, "4", "en-US",
    );
    expect(preview).toMatchObject({
      transferType: "private", minerFeeSats: "500", estimatedWindow: "Awaiting Bitcoin confirmation", feeRateGbpMinorPerBtc: "5200000",
      feeExemptionRevision: "3", feeExempt: false,
    });
  });
});
