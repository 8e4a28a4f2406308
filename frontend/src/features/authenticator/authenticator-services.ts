// What the authenticator screens need from the service session, the service and the native side,
// gathered in one record so the screens can be driven by a fake in unit tests. Service replies are
// checked here, member by member, before a screen uses them.

import { BACKUP_CODE_FORMAT, isTotpCode } from "./totp-format";

/** The members of the service session the screens compare and use. */
export interface AuthenticatorSession {
  walletId: string;
  deviceId: string;
  accessToken: string;
  mfaComplete: boolean;
  local: { wallet_id: string; device_public_key: string };
}

/** The members of the native public wallet record the screens read. */
export interface AuthenticatorWalletRecord {
  wallet_id: string;
  device_public_key: string;
  wallet_kind: string;
}

export interface TotpStatus {
  enabled: boolean;
  available: boolean;
}

export interface TotpVerifyReply {
  verified: boolean;
  backupCodes?: unknown;
}

export type ManagementAction = "/auth/totp/rotate" | "/auth/totp/backup/regenerate" | "/auth/totp/disable";

export interface AuthenticatorServices {
  publicInfo: () => Promise<AuthenticatorWalletRecord>;
  getSession: () => Promise<AuthenticatorSession>;
  authenticateWithTotp: (code: string, backup: boolean) => Promise<AuthenticatorSession>;
  markMfaComplete: (expected?: AuthenticatorSession) => Promise<AuthenticatorSession>;
  resetSession: () => void;
  recordTotpVerified: (serviceWalletId: string) => void;
  /** The wallet id of the published session while its second factor is complete, else null. */
  sessionIdentity: () => string | null;
  /** Service calls; each takes the bearer token. */
  totpStatus: (token: string) => Promise<unknown>;
  enroll: (token: string) => Promise<unknown>;
  verify: (token: string, body: Record<string, string>) => Promise<unknown>;
  manage: (path: ManagementAction, token: string, body: Record<string, string>, signal: AbortSignal) => Promise<unknown>;
  writeClipboard: (text: string) => Promise<void>;
  /** Moves the page to another route. */
  navigate: (path: string) => void;
}

function record(reply: unknown): Record<string, unknown> {
  if (reply === null || typeof reply !== "object" || Array.isArray(reply)) {
    throw new Error("The service answered with an unexpected reply.");
  }
  return reply as Record<string, unknown>;
}

export function readTotpStatus(reply: unknown): TotpStatus {
  const { enabled, available } = record(reply);
  if (typeof enabled !== "boolean" || typeof available !== "boolean") {
    throw new Error("The service answered with an unexpected authenticator status.");
  }
  return { enabled, available };
}

export function readVerifyReply(reply: unknown): TotpVerifyReply {
  const body = record(reply);
  if (body.verified !== true) throw new Error("The authenticator code was not verified.");
  return { verified: true, backupCodes: body.backupCodes };
}

export function readSecret(reply: unknown): unknown {
  return record(reply).secret;
}

/** The body that carries a code: six digits as `code`, anything else as a backup code. */
export function codeBody(code: string): Record<string, string> {
  return isTotpCode(code)
    ? { code, backupCodeFormat: BACKUP_CODE_FORMAT }
    : { backupCode: code, backupCodeFormat: BACKUP_CODE_FORMAT };
}

/** The same local wallet and device key, and the same service wallet and device, as expected. */
function sameWalletAndDevice(session: AuthenticatorSession, record: AuthenticatorWalletRecord, expected: AuthenticatorSession): boolean {
  return (
    record.wallet_id === expected.local.wallet_id &&
    record.device_public_key === expected.local.device_public_key &&
    session.walletId === expected.walletId &&
    session.deviceId === expected.deviceId
  );
}

/** Same wallet and same session: local wallet and device key, token, service wallet and device. */
export function sameEnrolment(
  session: AuthenticatorSession,
  record: AuthenticatorWalletRecord,
  expected: AuthenticatorSession,
): boolean {
  return sameWalletAndDevice(session, record, expected) && session.accessToken === expected.accessToken;
}

/**
 * The session that followed the expected one on the same device: same local wallet and device
 * key, same service wallet and device, a new token (the old one lapsed and the page signed in
 * again).
 */
export function renewedEnrolment(
  session: AuthenticatorSession,
  record: AuthenticatorWalletRecord,
  expected: AuthenticatorSession,
): boolean {
  return sameWalletAndDevice(session, record, expected) && session.accessToken !== expected.accessToken;
}

/** The text after "…: Something went wrong" at start-up: the HTTP status or the error's name. */
export function failureSuffix(reason: unknown): string {
  if (reason !== null && typeof reason === "object") {
    const failure = reason as { details?: { status?: unknown }; status?: unknown };
    const status = failure.details?.status ?? failure.status;
    if (typeof status === "number") return ` (HTTP ${status})`;
    const name = (reason as { name?: unknown }).name;
    if (typeof name === "string" && name !== "") return ` (${name})`;
  }
  return "";
}
