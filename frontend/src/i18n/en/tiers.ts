// English names of the service tiers, by lower-case tier id (`tierName`).

export const tiersEn = {
  economy: "Economy",
  standard: "Standard",
  enhanced: "Enhanced",
  priority: "Priority",
  accelerated: "Accelerated",
  express: "Express",
} as const satisfies Record<string, string>;
