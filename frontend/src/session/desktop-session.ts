// The page's one authenticated session with the wallet service, for the wallet unlocked on the
// native side. The wallet proves itself with native signatures; the page holds only the bearer.
// Concurrent callers share one sign-in; a generation counter makes late results harmless.

import { ApiRuntimeError, apiRequest, apiUrl, isRecord, isRejectedApiSession, subscribeRejectedApiSession } from "../api/api-runtime";
import { isNativeDesktop } from "../native-bridge/desktop";
import { nativeWallet } from "../native-bridge/native-wallet";
import type { PublicWalletInfo } from "../native-bridge/native-records";
import { recordAuditEvent, uploadAuditEvents } from "./audit-queue";
import { clearWalletHeld, getWalletHoldSnapshot, loadWalletHold, markWalletHeld } from "./hold-flag";
import { sha256Hex } from "../lib/sha256-hex";
import { sameIdentity } from "./same-identity";

export { recordAuditEvent, uploadAuditEvents, type AuditEventType } from "./audit-queue";
export { getWalletHoldSnapshot, subscribeWalletHold } from "./hold-flag";

export interface DesktopSession {
  walletId: string;
  deviceId: string;
  accessToken: string;
  mfaComplete: boolean;
  local: PublicWalletInfo;
}

export type SecondFactor = { totpCode: string } | { backupCode: string };
export type WalletAccessStatus = "ACTIVE" | "SECURITY_HOLD" | "FROZEN" | "UNAVAILABLE";

export const OUTSIDE_DESKTOP = "Open Velmorant in the desktop app; browser wallet authentication is disabled.";
export const WATCH_ONLY_AUTHENTICATION =
  "Cannot authenticate with a watch-only wallet. Switch to a full wallet to sign challenges and interact with the Velmorant server.";
export const INVALID_SESSION_EXPIRY = "The server returned an invalid session expiry. Authenticate again.";
export const INVALID_SECURITY_STATE = "The server returned an invalid authentication security state.";
export const UNCONFIRMED_AUTHENTICATOR_POLICY = "The server could not confirm this wallet's Authenticator policy.";
export const UNCONFIRMED_AUTHENTICATOR_VERIFICATION = "The server did not confirm completed Authenticator verification.";
export const EXPIRED_DURING_AUTHENTICATION = "The session expired during authentication. Authenticate again.";
export const WALLET_ACCESS_UNAVAILABLE = "Wallet access is unavailable";
export const WALLET_TEMPORARILY_RESTRICTED = "Wallet temporarily restricted";
export const INVALID_WALLET_ACCESS_STATUS = "Invalid wallet access status";
export const RESTORED_IDENTITY_CHANGED = "Restored wallet identity changed.";
export const INVALID_RESTORATION_SESSION = "Invalid restoration session.";
export const INVALID_AUTHENTICATION_SESSION = "Invalid authentication session.";

export const MAX_SESSION_LIFETIME_MS = 900_000;
export const MAX_EXPIRY_MARGIN_MS = 30_000;
export const MAX_EXPIRES_IN_SECONDS = 86_400;
export const RESTORED_SESSION_SECONDS = 900;
export const RECOVERY_ENROLLMENT_MS = 120_000;
export const ACCESS_STATUS_TIMEOUT_MS = 8_000;
export const TOTP_STATUS_TIMEOUT_MS = 10_000;
export const RESTORE_PROOF_TAG = "VELMORANT-WALLET-RESTORE-COMPLETE-v1";

export class SessionSupersededError extends Error {
  override readonly name = "SessionSupersededError";
  constructor() {
    super("Desktop wallet session was superseded before authentication completed.");
  }
}

/** True for the service's (or the page's own) security-hold refusal. */
export function isWalletSecurityHold(error: unknown): boolean {
  return error instanceof ApiRuntimeError && error.details.status === 423 && error.code === "WALLET_SECURITY_HOLD";
}

function holdError(): ApiRuntimeError {
  return new ApiRuntimeError("REQUEST_REJECTED", WALLET_TEMPORARILY_RESTRICTED, {
    endpoint: "/auth/wallet-access-status",
    status: 423,
    payload: { code: "WALLET_SECURITY_HOLD" },
  });
}

// ---- module state ----

interface Deadlines {
  wall: number;
  mono: number;
}

const deadlines = new WeakMap<DesktopSession, Deadlines>();
const revokedTokens = new Set<string>();
const sessionListeners = new Set<(session: DesktopSession | null) => void>();
let published: DesktopSession | null = null;
let sessionPromise: Promise<DesktopSession> | null = null;
let lastRun: Promise<DesktopSession> | null = null;
let generation = 0;

function wallNow(): number {
  return Date.now();
}

function monoNow(): number {
  return performance.now();
}

function publish(session: DesktopSession | null): void {
  if (session === published) return;
  published = session;
  for (const listener of [...sessionListeners]) listener(session);
}

/** Hears every change of the published session; returns the function that stops it. */
export function subscribeDesktopSession(listener: (session: DesktopSession | null) => void): () => void {
  sessionListeners.add(listener);
  return () => {
    sessionListeners.delete(listener);
  };
}

/** The published session, or null: where a listener that starts after a sign-in begins. */
export function getPublishedDesktopSession(): DesktopSession | null {
  return published;
}

/** The service wallet id of the published session once its second factor is satisfied, else null. */
export function getWalletSessionIdentitySnapshot(): string | null {
  return published !== null && published.mfaComplete ? published.walletId : null;
}

function isSessionFresh(session: DesktopSession): boolean {
  const limit = deadlines.get(session);
  return limit !== undefined && wallNow() < limit.wall && monoNow() < limit.mono;
}

/** Revokes a token on the service at most once; every failure and reply is ignored. */
async function revokeToken(token: string): Promise<void> {
  if (revokedTokens.has(token)) return;
  revokedTokens.add(token);
  try {
    await fetch(apiUrl("/auth/session/revoke"), { method: "POST", headers: { authorization: `Bearer ${token}` } });
  } catch {
    // the session lapses on the service by itself
  }
}

async function revokeServerSession(session: DesktopSession): Promise<void> {
  await revokeToken(session.accessToken);
}

function revokeLastRunOnceItLands(): void {
  const run = lastRun;
  if (run !== null) run.then((session) => revokeServerSession(session), () => {});
}

function resetState(): void {
  generation += 1;
  revokeLastRunOnceItLands();
  sessionPromise = null;
}

/** Drops the session: later results of any sign-in in flight are revoked, never published. */
export function resetDesktopSession(): void {
  resetState();
  publish(null);
}

function dropSessionByToken(token: string): void {
  if (published === null || published.accessToken !== token) return;
  resetDesktopSession();
}

subscribeRejectedApiSession(dropSessionByToken);

// ---- requests ----

/** The options of a JSON POST without a bearer. */
function post(body: unknown): { method: string; body: string } {
  return { method: "POST", body: JSON.stringify(body) };
}

/** A bearer GET with no-store and an abort after the given time. */
async function bearerGet(path: string, token: string, timeoutMs: number): Promise<unknown> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    return await apiRequest(path, {
      method: "GET",
      headers: { authorization: `Bearer ${token}` },
      cache: "no-store",
      signal: controller.signal,
    });
  } finally {
    clearTimeout(timer);
  }
}

async function fetchWalletAccessStatus(session: DesktopSession): Promise<WalletAccessStatus> {
  const reply = await bearerGet("/auth/wallet-access-status", session.accessToken, ACCESS_STATUS_TIMEOUT_MS);
  const status = isRecord(reply) ? reply.status : undefined;
  if (
    !isRecord(reply) ||
    reply.walletId !== session.walletId ||
    (status !== "ACTIVE" && status !== "SECURITY_HOLD" && status !== "FROZEN" && status !== "UNAVAILABLE")
  ) {
    throw new Error(INVALID_WALLET_ACCESS_STATUS);
  }
  return status;
}

function nonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

// ---- sign-in ----

type IsCurrent = () => boolean;

function assertCurrent(isCurrent: IsCurrent): void {
  if (!isCurrent()) throw new SessionSupersededError();
}

/** Registers the wallet, or enrols this device as a recovery device of an identity the service knows. */
async function registerDevice(local: PublicWalletInfo, isCurrent: IsCurrent): Promise<{ walletId: string; deviceId: string }> {
  try {
    const reply = await apiRequest("/auth/register", post({
      pseudonym: local.wallet_name,
      velmorantAddress: local.velmorant_address,
      walletIdentityPublicKey: local.wallet_identity_public_key,
      transactionPublicKey: local.transaction_public_key,
      devicePublicKey: local.device_public_key,
    }));
    if (!isRecord(reply) || !nonEmptyText(reply.walletId) || !nonEmptyText(reply.deviceId)) {
      throw new Error(INVALID_AUTHENTICATION_SESSION);
    }
    return { walletId: reply.walletId, deviceId: reply.deviceId };
  } catch (error) {
    const payload = error instanceof ApiRuntimeError ? error.details.payload : undefined;
    if (!(error instanceof ApiRuntimeError) || error.details.status !== 409 || !isRecord(payload) || typeof payload.walletId !== "string") {
      throw error;
    }
    assertCurrent(isCurrent);
    const walletId = payload.walletId;
    const nonce = crypto.randomUUID();
    const expiresAt = new Date(wallNow() + RECOVERY_ENROLLMENT_MS).toISOString();
    const signature = await nativeWallet.signRecoveryDeviceEnrollment(walletId, local.device_public_key, nonce, expiresAt);
    assertCurrent(isCurrent);
    const reply = await apiRequest("/auth/device/recovery-enroll", post({
      walletId,
      devicePublicKey: local.device_public_key,
      nonce,
      expiresAt,
      signature,
    }));
    if (!isRecord(reply) || !nonEmptyText(reply.deviceId)) throw new Error(INVALID_AUTHENTICATION_SESSION);
    return { walletId, deviceId: reply.deviceId };
  }
}

/** The usable window of a token: L − min(30 s, L / 10), L = min(lifetime, 15 min). */
export function usableWindowMs(expiresInSeconds: number): number {
  const lifetime = Math.min(expiresInSeconds * 1000, MAX_SESSION_LIFETIME_MS);
  return lifetime - Math.min(MAX_EXPIRY_MARGIN_MS, lifetime / 10);
}

async function confirmSecondFactor(reply: Record<string, unknown>, token: string, factor: SecondFactor | undefined): Promise<boolean> {
  if (typeof reply.mfaComplete === "boolean") return reply.mfaComplete;
  if (reply.mfaComplete !== undefined) throw new Error(INVALID_SECURITY_STATE);
  const status = await bearerGet("/auth/totp/status", token, TOTP_STATUS_TIMEOUT_MS);
  const enabled = isRecord(status) ? status.enabled : undefined;
  if (typeof enabled !== "boolean") throw new Error(UNCONFIRMED_AUTHENTICATOR_POLICY);
  if (enabled && factor === undefined) throw new Error(UNCONFIRMED_AUTHENTICATOR_VERIFICATION);
  return true;
}

/** Applies the access status to a new session: held, unavailable, or active (flag cleared). */
async function requireActiveAccess(session: DesktopSession): Promise<void> {
  const status = await fetchWalletAccessStatus(session);
  if (status === "SECURITY_HOLD") {
    markWalletHeld(session.local.wallet_identity_public_key);
    throw holdError();
  }
  if (status !== "ACTIVE") throw new Error(WALLET_ACCESS_UNAVAILABLE);
  clearWalletHeld(session.local.wallet_identity_public_key);
}

async function signInDesktopSession(factor: SecondFactor | undefined, isCurrent: IsCurrent): Promise<DesktopSession> {
  if (!isNativeDesktop()) throw new Error(OUTSIDE_DESKTOP);
  const local = await nativeWallet.publicInfo();
  assertCurrent(isCurrent);
  loadWalletHold(local);
  if (local.wallet_kind === "watch_only" || local.capabilities?.can_authenticate !== true) {
    throw new Error(WATCH_ONLY_AUTHENTICATION);
  }

  const { walletId, deviceId } = await registerDevice(local, isCurrent);
  assertCurrent(isCurrent);
  await nativeWallet.bindServerWallet(local.wallet_id, walletId);
  assertCurrent(isCurrent);
  const issued = await apiRequest("/auth/challenge", post({ deviceId }));
  assertCurrent(isCurrent);
  if (!isRecord(issued) || !nonEmptyText(issued.challengeId) || typeof issued.challenge !== "string") {
    throw new Error(INVALID_AUTHENTICATION_SESSION);
  }

  const startWall = wallNow();
  const startMono = monoNow();
  const signature = await nativeWallet.signChallenge(issued.challenge);
  assertCurrent(isCurrent);
  let reply: unknown;
  try {
    reply = await apiRequest("/auth/authenticate", post({
      challengeId: issued.challengeId,
      challenge: issued.challenge,
      signature,
      ...factor,
    }));
  } catch (error) {
    if (isWalletSecurityHold(error) && isCurrent()) markWalletHeld(local.wallet_identity_public_key);
    throw error;
  }
  if (!isRecord(reply) || !nonEmptyText(reply.accessToken)) throw new Error(INVALID_AUTHENTICATION_SESSION);
  const token = reply.accessToken;
  const fail = async (error: unknown): Promise<never> => {
    await revokeToken(token);
    throw error;
  };
  if (!isCurrent()) return fail(new SessionSupersededError());

  const expiresIn = reply.expiresInSeconds;
  if (typeof expiresIn !== "number" || !Number.isSafeInteger(expiresIn) || expiresIn < 1 || expiresIn > MAX_EXPIRES_IN_SECONDS) {
    return fail(new Error(INVALID_SESSION_EXPIRY));
  }
  const usable = usableWindowMs(expiresIn);

  let mfaComplete: boolean;
  try {
    mfaComplete = await confirmSecondFactor(reply, token, factor);
  } catch (error) {
    return fail(error);
  }

  const session: DesktopSession = { walletId, deviceId, accessToken: token, mfaComplete, local };
  deadlines.set(session, { wall: startWall + usable, mono: startMono + usable });
  if (!isSessionFresh(session)) return fail(new Error(EXPIRED_DURING_AUTHENTICATION));
  if (!isCurrent()) return fail(new SessionSupersededError());

  if (mfaComplete) {
    try {
      await requireActiveAccess(session);
    } catch (error) {
      void revokeToken(token);
      throw error;
    }
  }

  recordAuditEvent("WALLET_UNLOCKED", walletId);
  void uploadAuditEvents(token, walletId);
  if (!isCurrent()) return fail(new SessionSupersededError());
  return session;
}

/** Starts a run under the current generation: it becomes the session promise and the last run. */
function startRun(run: (isCurrent: IsCurrent) => Promise<DesktopSession>): Promise<DesktopSession> {
  const runGeneration = generation;
  const isCurrent = () => generation === runGeneration;
  const promise: Promise<DesktopSession> = run(isCurrent).then(
    async (session) => {
      if (!isCurrent()) {
        await revokeServerSession(session);
        throw new SessionSupersededError();
      }
      publish(session);
      return session;
    },
    (error: unknown) => {
      if (sessionPromise === promise) sessionPromise = null;
      throw error;
    },
  );
  sessionPromise = promise;
  lastRun = promise;
  return promise;
}

/** A usable session: the published one while fresh, else a shared new sign-in. */
export function getDesktopSession(): Promise<DesktopSession> {
  if (published !== null && !isSessionFresh(published)) dropSessionByToken(published.accessToken);
  if (sessionPromise !== null) return sessionPromise;
  return startRun((isCurrent) => signInDesktopSession(undefined, isCurrent));
}

/** A fresh sign-in carrying a TOTP code, or a backup code when `backup` is set. */
export function authenticateWithTotp(code: string, backup = false): Promise<DesktopSession> {
  resetState();
  const factor: SecondFactor = backup ? { backupCode: code } : { totpCode: code };
  return startRun((isCurrent) => signInDesktopSession(factor, isCurrent));
}

/** Republishes the current session with its second factor satisfied. */
export function markDesktopSessionMfaComplete(expected?: DesktopSession): Promise<DesktopSession> {
  const previous = sessionPromise;
  if (previous === null) return Promise.reject(new SessionSupersededError());
  const markGeneration = generation;
  const marked: Promise<DesktopSession> = previous.then((session) => {
    if (generation !== markGeneration || sessionPromise !== marked) throw new SessionSupersededError();
    if (expected !== undefined && (expected.accessToken !== session.accessToken || !sameIdentity(expected, session))) {
      throw new SessionSupersededError();
    }
    const copy: DesktopSession = { ...session, mfaComplete: true };
    const limit = deadlines.get(session);
    if (limit !== undefined) deadlines.set(copy, limit);
    publish(copy);
    return copy;
  });
  sessionPromise = marked;
  lastRun = marked;
  marked.catch(() => {
    if (sessionPromise === marked) sessionPromise = previous;
  });
  return marked;
}

/** Runs a request with the session; on a rejected session signs in once more and reruns it. */
export async function readWithDesktopSession<T>(request: (session: DesktopSession) => Promise<T>): Promise<T> {
  const session = await getDesktopSession();
  try {
    return await request(session);
  } catch (error) {
    if (!isRejectedApiSession(error)) throw error;
    dropSessionByToken(session.accessToken);
    const next = await getDesktopSession();
    if (!sameIdentity(session, next)) throw new SessionSupersededError();
    return request(next);
  }
}

/** Re-checks the published session's access: true only for "ACTIVE" with no hold flag. */
export async function verifyCurrentWalletAccess(session: DesktopSession): Promise<boolean> {
  if (session !== published || !session.mfaComplete) return false;
  const checkGeneration = generation;
  const status = await fetchWalletAccessStatus(session);
  if (session !== published || generation !== checkGeneration) return false;
  loadWalletHold(session.local);
  if (status === "SECURITY_HOLD") {
    markWalletHeld(session.local.wallet_identity_public_key);
    resetDesktopSession();
    return false;
  }
  return status === "ACTIVE" && getWalletHoldSnapshot() === null;
}

// ---- restore completion ----

/** The text the device key signs to prove it holds the restored wallet. */
export async function restoreCompletionProof(request: string, payloadBase64: string, signatureBase64: string): Promise<string> {
  return [RESTORE_PROOF_TAG, await sha256Hex(request), payloadBase64, signatureBase64].join("\n");
}

/** Finishes a restore stored under a service grant: signs the proof, publishes the new session. */
export function completeRestoredDesktopSession(
  local: Pick<PublicWalletInfo, "wallet_id" | "device_public_key">,
  request: string,
  payloadBase64: string,
  signatureBase64: string,
): Promise<DesktopSession> {
  resetState();
  return startRun(async (isCurrent) => {
    if (!isNativeDesktop()) throw new Error(OUTSIDE_DESKTOP);
    const record = await nativeWallet.publicInfo();
    assertCurrent(isCurrent);
    if (record.wallet_id !== local.wallet_id || record.device_public_key !== local.device_public_key) {
      throw new Error(RESTORED_IDENTITY_CHANGED);
    }
    const deviceProof = await nativeWallet.signChallenge(await restoreCompletionProof(request, payloadBase64, signatureBase64));
    assertCurrent(isCurrent);
    const startWall = wallNow();
    const startMono = monoNow();
    const reply = await apiRequest("/auth/wallet-restore/complete", post({ request, payloadBase64, signatureBase64, deviceProof }));
    const token = isRecord(reply) && nonEmptyText(reply.accessToken) ? reply.accessToken : null;
    try {
      if (
        !isRecord(reply) ||
        !nonEmptyText(reply.walletId) ||
        !nonEmptyText(reply.deviceId) ||
        token === null ||
        reply.mfaComplete !== true ||
        reply.expiresInSeconds !== RESTORED_SESSION_SECONDS
      ) {
        throw new Error(INVALID_RESTORATION_SESSION);
      }
      assertCurrent(isCurrent);
      await nativeWallet.bindServerWallet(record.wallet_id, reply.walletId);
      assertCurrent(isCurrent);
      const session: DesktopSession = { walletId: reply.walletId, deviceId: reply.deviceId, accessToken: token, mfaComplete: true, local: record };
      const usable = usableWindowMs(RESTORED_SESSION_SECONDS);
      deadlines.set(session, { wall: startWall + usable, mono: startMono + usable });
      loadWalletHold(record);
      await requireActiveAccess(session);
      assertCurrent(isCurrent);
      return session;
    } catch (error) {
      if (token !== null) await revokeToken(token);
      throw error;
    }
  });
}
