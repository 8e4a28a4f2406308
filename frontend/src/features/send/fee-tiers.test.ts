import { describe, expect, it } from "vitest";
import { BUILT_IN_TIERS, offeredTiers, selectedTier, tierDisplayName, tierIdOf, tierWindowText, type FeePolicy } from "./fee-tiers";

const policy: FeePolicy = {
  version: "7",
  tiers: [
    { id: "express", enabled: true, order: 3, feeBps: 300, completionDelaySeconds: 1200 },
    { name: "night", enabled: true, order: 1, feeBps: 25, completionDelaySeconds: 0, nameKey: "txTierEconomy", windowKey: "txWindowDay" },
    { id: "standard", enabled: false, order: 2, feeBps: 100, completionDelaySeconds: 86400 },
  ],
  serviceFeeCapGbpMinor: "1000",
};

describe("fee tiers", () => {
  it("offers the built-in six without a policy", () => {
    expect(offeredTiers(undefined).map((tier) => [tierIdOf(tier), tier.feePercent])).toEqual([
      ["economy", 0.5], ["standard", 1], ["enhanced", 1.5], ["priority", 2], ["accelerated", 2.5], ["express", 3],
    ]);
    expect(offeredTiers(undefined).map((tier) => tierWindowText("en-US", tier))).toEqual([
      "up to 3 days", "up to 1 day", "up to 6 hours", "up to 2 hours", "up to 1 hour", "up to 20 minutes",
    ]);
    expect(BUILT_IN_TIERS.map((tier) => tierDisplayName("en-US", tier))).toEqual(["Economy", "Standard", "Enhanced", "Priority", "Accelerated", "Express"]);
  });

  it("offers only enabled policy tiers by order, fee-free when the internal fee is off", () => {
    expect(offeredTiers(policy).map(tierIdOf)).toEqual(["night", "express"]);
    expect(offeredTiers({ ...policy, internalFeeEnabled: false }).map((tier) => [tier.feeBps, tier.feePercent])).toEqual([[0, 0], [0, 0]]);
    expect(offeredTiers({ ...policy, tiers: policy.tiers.map((tier) => ({ ...tier, enabled: false })) })).toEqual([]);
  });

  it("names a policy tier by its key and window", () => {
    const [night] = offeredTiers(policy);
    expect(tierDisplayName("en-US", night!)).toBe("Economy");
    expect(tierWindowText("en-US", night!)).not.toBe("");
    expect(tierDisplayName("en-US", { ...night!, nameKey: undefined })).not.toBe("night");
  });

  it("selects the named tier, else the first", () => {
    const tiers = offeredTiers(policy);
    expect(tierIdOf(selectedTier(tiers, "express")!)).toBe("express");
    expect(tierIdOf(selectedTier(tiers, "standard")!)).toBe("night");
    expect(selectedTier([], "express")).toBeUndefined();
  });
});
