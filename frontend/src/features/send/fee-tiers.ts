// The fee tiers the compose form offers: the policy's enabled tiers by order, or the built-in six.

import { isTxTextKey, settlementWindowText, tierName, type Locale } from "../../i18n";

export interface FeeTier {
  id?: string;
  name?: string;
  enabled: boolean;
  order: number;
  feeBps: number;
  completionDelaySeconds: number;
  nameKey?: string;
  windowKey?: string;
}

export interface OfferedTier extends FeeTier {
  feePercent: number;
}

export interface FeePolicy {
  version: string | number;
  internalFeeEnabled?: boolean;
  tiers: FeeTier[];
  serviceFeeCapGbpMinor?: string | number;
}

const builtIn = (id: string, feeBps: number, completionDelaySeconds: number, order: number): FeeTier => ({
  id,
  enabled: true,
  order,
  feeBps,
  completionDelaySeconds,
});

export const BUILT_IN_TIERS: readonly FeeTier[] = [
  builtIn("economy", 50, 259_200, 1),
  builtIn("standard", 100, 86_400, 2),
  builtIn("enhanced", 150, 21_600, 3),
  builtIn("priority", 200, 7_200, 4),
  builtIn("accelerated", 250, 3_600, 5),
  builtIn("express", 300, 1_200, 6),
];

/** A tier's identity as sent: its id, else its name. */
export function tierIdOf(tier: FeeTier): string {
  return tier.id ?? tier.name ?? "";
}

/** The tiers on offer; an empty list when the policy enables none (nothing can be submitted then). */
export function offeredTiers(policy: FeePolicy | undefined): OfferedTier[] {
  const tiers = policy === undefined ? [...BUILT_IN_TIERS] : policy.tiers.filter((tier) => tier.enabled === true);
  const feeFree = policy !== undefined && policy.internalFeeEnabled === false;
  return tiers
    .sort((a, b) => a.order - b.order)
    .map((tier) => {
      const feeBps = feeFree ? 0 : tier.feeBps;
      return { ...tier, feeBps, feePercent: feeBps / 100 };
    });
}

/** The tier named by `feeTierId`, else the first on offer. */
export function selectedTier(tiers: readonly OfferedTier[], feeTierId: string | undefined): OfferedTier | undefined {
  return tiers.find((tier) => tierIdOf(tier) === feeTierId) ?? tiers[0];
}

export function tierDisplayName(locale: Locale, tier: FeeTier): string {
  const fallback = tier.nameKey !== undefined && isTxTextKey(tier.nameKey) ? tier.nameKey : "txGenericTier";
  return tierName(locale, tierIdOf(tier), fallback);
}

export function tierWindowText(locale: Locale, tier: FeeTier): string {
  const fallback = tier.windowKey !== undefined && isTxTextKey(tier.windowKey) ? tier.windowKey : undefined;
  return settlementWindowText(locale, tier.completionDelaySeconds, fallback);
}
