// The per-wallet security-hold flag: kept in local storage per service endpoint and wallet
// identity, so a hold seen once stays shown after a reload until the wallet is seen active again.

import { apiUrl } from "../api/api-runtime";

export const HOLD_KEY_PREFIX = "velmorant:hold:v1:";
const HELD = "held";

let loadedIdentity: string | null = null;
let holdSnapshot: string | null = null;
const holdListeners = new Set<() => void>();

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : (window.localStorage ?? null);
  } catch {
    return null;
  }
}

/** The storage key of a wallet identity's flag at the service this build talks to. */
export function holdStorageKey(identityKey: string): string {
  return `${HOLD_KEY_PREFIX}${apiUrl("/auth/wallet-access-status")}:${identityKey}`;
}

function setSnapshot(value: string | null): void {
  if (holdSnapshot === value) return;
  holdSnapshot = value;
  for (const listener of [...holdListeners]) listener();
}

/** Reads the flag of the record's identity unless that identity is already the loaded one. */
export function loadWalletHold(record: { wallet_identity_public_key: string }): void {
  const key = record.wallet_identity_public_key;
  if (key === loadedIdentity) return;
  loadedIdentity = key;
  let held = false;
  try {
    held = storage()?.getItem(holdStorageKey(key)) === HELD;
  } catch {
    held = false;
  }
  setSnapshot(held ? key : null);
}

/** Sets the flag of the loaded identity; any other key is ignored. */
export function markWalletHeld(identityKey: string): void {
  if (identityKey !== loadedIdentity) return;
  try {
    storage()?.setItem(holdStorageKey(identityKey), HELD);
  } catch {
    // the snapshot still says held for this page
  }
  setSnapshot(identityKey);
}

/** Clears the flag of the loaded identity; any other key is ignored. */
export function clearWalletHeld(identityKey: string): void {
  if (identityKey !== loadedIdentity) return;
  try {
    storage()?.removeItem(holdStorageKey(identityKey));
  } catch {
    // nothing stored that could be removed
  }
  setSnapshot(null);
}

/** The identity key under a hold, or null. */
export function getWalletHoldSnapshot(): string | null {
  return holdSnapshot;
}

export function subscribeWalletHold(listener: () => void): () => void {
  holdListeners.add(listener);
  return () => {
    holdListeners.delete(listener);
  };
}
