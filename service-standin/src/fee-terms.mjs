// @ts-check
// The stand-in's published fee terms: the policy version, the six tiers and the service-fee cap.

/** Minor units of GBP per bitcoin, as the rates endpoint answers. */
export const GBP_RATE_MINOR_PER_BTC = 5_200_000n;
export const SERVICE_FEE_CAP_GBP_MINOR = 1000n;
export const POLICY_VERSION = "3";
export const FEE_EXEMPTION_REVISION = "1";

export const TIER_NAMES = { economy: "Economy", standard: "Standard", enhanced: "Enhanced", priority: "Priority", accelerated: "Accelerated", express: "Express" };

export const TIERS = /** @type {Array<[string, number, number]>} */ ([
  ["economy", 50, 259_200],
  ["standard", 100, 86_400],
  ["enhanced", 150, 21_600],
  ["priority", 200, 7_200],
  ["accelerated", 250, 3_600],
  ["express", 300, 1_200],
]).map(([id, feeBps, completionDelaySeconds], index) => ({ id, enabled: true, order: index + 1, feeBps, completionDelaySeconds }));

/** @param {unknown} value */
export const isTierId = (value) => TIERS.some((tier) => tier.id === value);

/** The service fee cap in sats at the GBP rate, rounded half up. */
export function capSats() {
  return (SERVICE_FEE_CAP_GBP_MINOR * 100_000_000n + GBP_RATE_MINOR_PER_BTC / 2n) / GBP_RATE_MINOR_PER_BTC;
}
