// The cache-key suffix that keeps service data of one signed-in wallet away from every other.

export const NO_SESSION = "no-session";

/** The base key followed by "authenticated-wallet" and the session's wallet id (or "no-session"). */
export function sessionQueryKey<const K extends readonly unknown[]>(
  base: K,
  identity: string | null,
): [...K, "authenticated-wallet", string] {
  return [...base, "authenticated-wallet", identity ?? NO_SESSION];
}
