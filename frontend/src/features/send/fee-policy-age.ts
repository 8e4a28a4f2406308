// A fee policy is used at preview only while recent.

export const FEE_POLICY_MAX_AGE_MS = 90_000;
export const FEE_POLICY_REFRESH_MS = 30_000;

/** True when a policy received at `receivedAt` (ms) may still be used at `now` (ms). */
export function isFeePolicyFresh(receivedAt: number | undefined, now: number): boolean {
  return receivedAt !== undefined && now - receivedAt <= FEE_POLICY_MAX_AGE_MS;
}
