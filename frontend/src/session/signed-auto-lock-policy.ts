// The signed auto-lock policy: the only way the native side takes "never". The page asks the native
// side for a nonce, the service signs a policy naming it, and the native side verifies and applies
// that policy. Runs go strictly one at a time; a generation counter, advanced by every timed
// choice, retires queued and running applications so a later timed choice always wins.

import { apiRequest, isRecord } from "../api/api-runtime";
import { nativeWallet } from "../native-bridge/native-wallet";
import { getDesktopSession, getWalletSessionIdentitySnapshot, type DesktopSession } from "./desktop-session";

export const SIGNED_POLICY_TIMEOUT_MS = 5_000;
export const FULL_SESSION_REQUIRED = "Full session required";
export const SESSION_CHANGED = "Session changed";
export const SIGNED_POLICY_MALFORMED = "The service answered with an unusable signed policy.";
export const SAVED_NEVER_NOT_APPLIED = "[AUTO_LOCK_DEV] Saved Never policy not applied; timed protection retained.";

let generation = 0;
let chain: Promise<unknown> = Promise.resolve();
const listeners = new Set<() => void>();
interface PendingApplication {
  walletId: string;
  generation: number;
  done: Promise<void>;
}

let pendingApplication: PendingApplication | null = null;

/** Hears the end of every synchronisation, successful or not; returns the function that stops it. */
export function onAutoLockPolicyChanged(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function notify(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (error) {
      console.error("Velmorant auto-lock listener failed", error);
    }
  }
}

/**
 * Fetches the service-signed policy for this session and hands it to the native side. Valid while
 * no timed choice intervened, `stillValid` holds and the session is still the page's identity.
 */
export function syncSignedAutoLockPolicy(session: DesktopSession, stillValid: () => boolean = () => true): Promise<void> {
  const captured = generation;
  const valid = () => generation === captured && stillValid() && getWalletSessionIdentitySnapshot() === session.walletId;
  const run = async (): Promise<void> => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    try {
      if (!session.mfaComplete || !valid()) throw new Error(FULL_SESSION_REQUIRED);
      const nonce = await nativeWallet.beginAutoLockPolicySync();
      if (!valid()) throw new Error(SESSION_CHANGED);
      const controller = new AbortController();
      timer = setTimeout(() => controller.abort(), SIGNED_POLICY_TIMEOUT_MS);
      const reply = await apiRequest("/auth/auto-lock/signed-policy", {
        method: "POST",
        body: JSON.stringify({ nonce }),
        headers: { authorization: `Bearer ${session.accessToken}` },
        cache: "no-store",
        signal: controller.signal,
      });
      if (!valid()) throw new Error(SESSION_CHANGED);
      if (!isRecord(reply) || typeof reply.payload !== "string" || typeof reply.signature !== "string") {
        throw new Error(SIGNED_POLICY_MALFORMED);
      }
      await nativeWallet.applySignedAutoLockPolicy(reply.payload, reply.signature);
      if (!valid()) throw new Error(SESSION_CHANGED);
    } finally {
      clearTimeout(timer);
      notify();
    }
  };
  const result = chain.then(run, run);
  chain = result.catch(() => {});
  return result;
}

/** Retires every queued or running application of a stored "never". */
export function cancelPendingNeverPolicy(): void {
  generation += 1;
  pendingApplication = null;
}

/**
 * Brings a stored "never" to the native side for the wallet (joining an application already
 * running for it). A failure leaves the native timed policy in force.
 */
export function applySavedNeverPolicy(walletId: string): Promise<void> {
  if (pendingApplication !== null && pendingApplication.walletId === walletId && pendingApplication.generation === generation) {
    return pendingApplication.done;
  }
  const application: PendingApplication = { walletId, generation, done: Promise.resolve() };
  pendingApplication = application;
  application.done = runApplication(application);
  return application.done;
}

async function runApplication(application: PendingApplication): Promise<void> {
  const { walletId, generation: captured } = application;
  try {
    if (getWalletSessionIdentitySnapshot() !== walletId) return;
    const status = await nativeWallet.status();
    if (status.auto_lock_policy === "never") return;
    const session = await getDesktopSession();
    if (generation !== captured || getWalletSessionIdentitySnapshot() !== walletId || session.walletId !== walletId) return;
    await syncSignedAutoLockPolicy(session);
  } catch {
    console.warn(SAVED_NEVER_NOT_APPLIED);
  } finally {
    if (pendingApplication === application) pendingApplication = null;
    notify();
  }
}
