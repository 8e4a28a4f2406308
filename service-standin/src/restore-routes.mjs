// @ts-check
// Wallet restore under a service grant: the wallet's signed restore request is checked, the
// second factor asked where the wallet has one, and a short-lived grant signed with the
// restore-grant key answered; completion checks the device's proof and opens a session.

import { backupCode, checkBody, refuse, text, totpCode } from "./checks.mjs";
import { decodeBase64, isPublicKeyText, sha256Hex, signEd25519, verifyEd25519 } from "./crypto.mjs";
import { identityAddress } from "./identity-address.mjs";
import { createWallet, enrollDevice } from "./auth-routes.mjs";
import { isHeld } from "./state.mjs";
import { issueSession } from "./sessions.mjs";
import { checkSecondFactor } from "./totp-routes.mjs";
import { Refusal } from "./checks.mjs";

export const REQUEST_TAG = "VELMORANT-WALLET-RESTORE-REQUEST-v1";
export const GRANT_PURPOSE = "VELMORANT-WALLET-RESTORE-GRANT-v1";
export const COMPLETION_TAG = "VELMORANT-WALLET-RESTORE-COMPLETE-v1";
export const GRANT_LIFETIME_MS = 60_000;
export const MAX_FAILED_FACTORS = 5;
const RESTORED_SESSION_SECONDS = 900;
const MAX_REQUEST_BYTES = 4096;

/**
 * The parts of a restore request text, or a refusal.
 * @param {string} request
 */
export function parseRestoreRequest(request) {
  const invalid = () => refuse(400, "RESTORE_REQUEST_INVALID", "the restore request is malformed");
  if (!request.startsWith(`${REQUEST_TAG}\n`)) invalid();
  let parts;
  try {
    parts = JSON.parse(request.slice(REQUEST_TAG.length + 1));
  } catch {
    return invalid();
  }
  if (!Array.isArray(parts) || parts.length !== 6) return invalid();
  const [attemptId, identityKey, transactionKey, deviceKey, address, expiresAtUnixMs] = parts;
  if (
    typeof attemptId !== "string" ||
    !/^[0-9a-f]{64}$/.test(attemptId) ||
    !isPublicKeyText(identityKey) ||
    !isPublicKeyText(transactionKey) ||
    !isPublicKeyText(deviceKey) ||
    typeof address !== "string" ||
    !/^velmo1p[02-9ac-hj-np-z]{38}$/.test(address) ||
    !Number.isSafeInteger(expiresAtUnixMs) ||
    address !== identityAddress(/** @type {Buffer} */ (decodeBase64(identityKey)))
  ) {
    return invalid();
  }
  if (JSON.stringify(parts) !== request.slice(REQUEST_TAG.length + 1)) return invalid();
  return {
    attemptId,
    identityKey: /** @type {string} */ (identityKey),
    transactionKey: /** @type {string} */ (transactionKey),
    deviceKey: /** @type {string} */ (deviceKey),
    address,
    expiresAtUnixMs: /** @type {number} */ (expiresAtUnixMs),
  };
}

/** @type {import("./app.mjs").Handler} */
function authorize({ state, keys, body, now }) {
  const b = checkBody(
    body,
    { request: text(1, MAX_REQUEST_BYTES), proof: (v) => typeof v === "string" && /^[A-Za-z0-9+/]{86}==$/.test(v) },
    { totpCode, backupCode },
  );
  if (b.totpCode !== undefined && b.backupCode !== undefined) {
    refuse(400, "INVALID_REQUEST", "send either a TOTP code or a backup code");
  }
  const parsed = parseRestoreRequest(b.request);
  if (!verifyEd25519(parsed.identityKey, b.request, b.proof)) {
    refuse(401, "SIGNATURE_INVALID", "the restore proof does not verify with the wallet identity key");
  }
  if (parsed.expiresAtUnixMs <= now) refuse(400, "RESTORE_REQUEST_EXPIRED", "the restore request has expired");

  const walletId = state.byIdentity.get(parsed.identityKey);
  const wallet = walletId === undefined ? undefined : state.wallets.get(walletId);
  /** @type {"none" | "totp" | "backup"} */
  let factor = "none";
  if (wallet !== undefined && isHeld(state, wallet)) refuse(423, "WALLET_SECURITY_HOLD", "the wallet is under a security hold");
  if (wallet !== undefined && wallet.totp.enabled) {
    if (wallet.restoreFailures >= MAX_FAILED_FACTORS) return { status: "MFA_LOCKED" };
    if (b.totpCode === undefined && b.backupCode === undefined) return { status: "MFA_REQUIRED" };
    try {
      checkSecondFactor(wallet, { totpCode: b.totpCode, backupCode: b.backupCode }, now);
    } catch (error) {
      if (!(error instanceof Refusal)) throw error;
      wallet.restoreFailures += 1;
      return { status: wallet.restoreFailures >= MAX_FAILED_FACTORS ? "MFA_LOCKED" : "MFA_REJECTED" };
    }
    wallet.restoreFailures = 0;
    factor = b.backupCode !== undefined ? "backup" : "totp";
  }

  const requestHash = sha256Hex(b.request);
  const issuedAtUnixMs = now;
  const expiresAtUnixMs = Math.min(now + GRANT_LIFETIME_MS, parsed.expiresAtUnixMs);
  const payload = Buffer.from(
    JSON.stringify({ purpose: GRANT_PURPOSE, requestHash, issuedAtUnixMs, expiresAtUnixMs, mfaRequired: factor !== "none", factor }),
  );
  const payloadBase64 = payload.toString("base64");
  const signatureBase64 = signEd25519(keys.restoreGrant.privatePkcs8, payload);
  state.grants.set(requestHash, {
    requestHash,
    request: b.request,
    identityKey: parsed.identityKey,
    transactionKey: parsed.transactionKey,
    deviceKey: parsed.deviceKey,
    address: parsed.address,
    payloadBase64,
    signatureBase64,
    expiresAt: parsed.expiresAtUnixMs,
  });
  return { status: "APPROVED", payloadBase64, signatureBase64 };
}

/** @type {import("./app.mjs").Handler} */
function complete({ state, body, now }) {
  if (state.restoreFaults.has("complete")) refuse(503, "RESTORE_COMPLETION_UNAVAILABLE", "restore completion is unavailable");
  const b = checkBody(body, {
    request: text(1, MAX_REQUEST_BYTES),
    payloadBase64: text(1, 4096),
    signatureBase64: text(1, 128),
    deviceProof: (v) => typeof v === "string" && /^[A-Za-z0-9+/]{86}==$/.test(v),
  });
  const requestHash = sha256Hex(b.request);
  const grant = state.grants.get(requestHash);
  if (grant === undefined || grant.payloadBase64 !== b.payloadBase64 || grant.signatureBase64 !== b.signatureBase64) {
    refuse(401, "RESTORE_GRANT_INVALID", "no such restore grant");
  }
  if (grant.expiresAt <= now) {
    state.grants.delete(requestHash);
    refuse(401, "RESTORE_GRANT_EXPIRED", "the restore grant has expired");
  }
  const proofText = [COMPLETION_TAG, requestHash, b.payloadBase64, b.signatureBase64].join("\n");
  if (!verifyEd25519(grant.deviceKey, proofText, b.deviceProof)) {
    refuse(401, "SIGNATURE_INVALID", "the completion proof does not verify with the restored device key");
  }
  state.grants.delete(requestHash);
  const known = state.byIdentity.get(grant.identityKey);
  const wallet =
    known !== undefined
      ? /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(known))
      : createWallet(state, {
          identityKey: grant.identityKey,
          transactionKey: grant.transactionKey,
          address: grant.address,
          pseudonym: "Restored Wallet",
        });
  const deviceId = enrollDevice(state, wallet.walletId, grant.deviceKey);
  const accessToken = issueSession(state, { walletId: wallet.walletId, deviceId, mfaComplete: true, now });
  return { walletId: wallet.walletId, deviceId, accessToken, mfaComplete: true, expiresInSeconds: RESTORED_SESSION_SECONDS };
}

/** @type {Array<import("./app.mjs").Route>} */
export const restoreRoutes = [
  { method: "POST", path: "/api/auth/wallet-restore/authorize", auth: "none", handler: authorize },
  { method: "POST", path: "/api/auth/wallet-restore/complete", auth: "none", handler: complete },
];
