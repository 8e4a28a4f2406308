// @ts-check
// Registration, recovery-device enrolment, device challenges and sign-in, the session's access
// status and revocation, region access and audit events.

import { checkBody, isoTime, oneOf, refuse, text, totpCode, backupCode, uuid, isObject } from "./checks.mjs";
import { decodeBase64, isPublicKeyText, newId, verifyEd25519 } from "./crypto.mjs";
import { identityAddress } from "./identity-address.mjs";
import { DEFAULT_PREFERENCES, isHeld } from "./state.mjs";
import { issueSession, SESSION_SECONDS } from "./sessions.mjs";
import { checkSecondFactor } from "./totp-routes.mjs";
import { creditDemoFunds } from "./demo-credit.mjs";

export const ENROLLMENT_TAG = "VELMORANT-RECOVERY-DEVICE-ENROLL-v1";
export const CHALLENGE_TAG = "VELMORANT-DEVICE-CHALLENGE-v1";
const RESERVED_TAGS = ["VELMORANT-AUTO-LOCK-PROOF-v1\n", "VELMORANT-PROFILE-NAME-PROOF-v1\n"];
const CHALLENGE_SECONDS = 120;
const MAX_CHALLENGE_BYTES = 4096;
const MAX_ENROLLMENT_AHEAD_MS = 5 * 60_000;
const AUDIT_TYPES = [
  "WALLET_CREATED",
  "WALLET_UNLOCKED",
  "WALLET_LOCKED",
  "TOTP_ENROLLED",
  "TOTP_VERIFIED",
  "RECOVERY_PACKAGE_UPLOADED",
  "RECOVERY_PACKAGE_DELETED",
];
const MAX_AUDIT_EVENTS = 100;

/** @type {import("./checks.mjs").Check} */
const publicKey = (value) => isPublicKeyText(value);
/** @type {import("./checks.mjs").Check} */
const addressText = (value) => typeof value === "string" && /^velmo1p[02-9ac-hj-np-z]{38}$/.test(value);
/** @type {import("./checks.mjs").Check} */
const signature = (value) => typeof value === "string" && /^[A-Za-z0-9+/]{86}==$/.test(value);

/**
 * Creates a wallet for an identity (with the demo's funds when they are on).
 * @param {import("./state.mjs").State} state
 * @param {{ identityKey: string, transactionKey: string, address: string, pseudonym: string }} identity
 */
export function createWallet(state, identity) {
  const walletId = newId();
  state.wallets.set(walletId, {
    walletId,
    ...identity,
    totp: { enabled: false, secret: null, pending: null, lastCounter: -1, backupHashes: new Set() },
    restoreFailures: 0,
    held: false,
    preferences: { ...DEFAULT_PREFERENCES },
    auditIds: new Set(),
  });
  state.byIdentity.set(identity.identityKey, walletId);
  const wallet = /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(walletId));
  creditDemoFunds(state, wallet);
  return wallet;
}

/**
 * Enrols a device key under a wallet (once; a key already enrolled keeps its id).
 * @param {import("./state.mjs").State} state
 * @param {string} walletId
 * @param {string} devicePublicKey
 */
export function enrollDevice(state, walletId, devicePublicKey) {
  const known = state.byDeviceKey.get(devicePublicKey);
  if (known !== undefined) {
    const device = state.devices.get(known);
    if (device?.walletId !== walletId) refuse(409, "DEVICE_KEY_IN_USE", "this device key belongs to another wallet");
    return known;
  }
  const deviceId = newId();
  state.devices.set(deviceId, { deviceId, walletId, publicKey: devicePublicKey });
  state.byDeviceKey.set(devicePublicKey, deviceId);
  return deviceId;
}

/** @type {import("./app.mjs").Handler} */
function register({ state, body }) {
  const b = checkBody(body, {
    pseudonym: (v) => text(1, 256)(v) && /** @type {string} */ (v).trim() !== "",
    velmorantAddress: addressText,
    walletIdentityPublicKey: publicKey,
    transactionPublicKey: publicKey,
    devicePublicKey: publicKey,
  });
  if (b.velmorantAddress !== identityAddress(/** @type {Buffer} */ (decodeBase64(b.walletIdentityPublicKey)))) {
    refuse(400, "INVALID_REQUEST", "invalid member \"velmorantAddress\": not the identity key's address");
  }
  const known = state.byIdentity.get(b.walletIdentityPublicKey);
  if (known !== undefined) {
    refuse(409, "WALLET_ALREADY_REGISTERED", "this wallet identity is already registered", { walletId: known });
  }
  if (state.byDeviceKey.has(b.devicePublicKey)) refuse(409, "DEVICE_KEY_IN_USE", "this device key belongs to another wallet");
  const wallet = createWallet(state, {
    identityKey: b.walletIdentityPublicKey,
    transactionKey: b.transactionPublicKey,
    address: b.velmorantAddress,
    pseudonym: b.pseudonym,
  });
  return { walletId: wallet.walletId, deviceId: enrollDevice(state, wallet.walletId, b.devicePublicKey) };
}

/** @type {import("./app.mjs").Handler} */
function recoveryEnroll({ state, body, now }) {
  const b = checkBody(body, {
    walletId: uuid,
    devicePublicKey: publicKey,
    nonce: uuid,
    expiresAt: isoTime,
    signature,
  });
  const wallet = state.wallets.get(b.walletId);
  if (wallet === undefined) refuse(404, "WALLET_NOT_FOUND", "unknown wallet");
  const expiresAt = Date.parse(b.expiresAt);
  if (expiresAt <= now || expiresAt > now + MAX_ENROLLMENT_AHEAD_MS) {
    refuse(400, "ENROLLMENT_EXPIRED", "the enrolment is expired or too far ahead");
  }
  const message = [ENROLLMENT_TAG, b.walletId, b.devicePublicKey, b.nonce, b.expiresAt].join("\n");
  if (!verifyEd25519(wallet.identityKey, message, b.signature)) {
    refuse(401, "SIGNATURE_INVALID", "the enrolment signature does not verify with the wallet identity key");
  }
  const nonceKey = `enroll:${b.nonce}`;
  if (state.usedNonces.has(nonceKey)) refuse(409, "NONCE_REUSED", "this enrolment nonce was already used");
  state.usedNonces.add(nonceKey);
  return { deviceId: enrollDevice(state, wallet.walletId, b.devicePublicKey) };
}

/**
 * The text a device signs to sign in. Never begins with a reserved tag, is at most 4096 bytes,
 * and is not a JSON object.
 * @param {{ challengeId: string, walletId: string, deviceId: string, expiresAt: number }} fields
 */
export function challengeText({ challengeId, walletId, deviceId, expiresAt }) {
  const challenge = [CHALLENGE_TAG, challengeId, walletId, deviceId, new Date(expiresAt).toISOString()].join("\n");
  const bytes = Buffer.byteLength(challenge);
  if (bytes < 1 || bytes > MAX_CHALLENGE_BYTES || RESERVED_TAGS.some((tag) => challenge.startsWith(tag))) {
    throw new Error("challenge outside the signable form");
  }
  return challenge;
}

/** @type {import("./app.mjs").Handler} */
function challenge({ state, body, now }) {
  const b = checkBody(body, { deviceId: uuid });
  const device = state.devices.get(b.deviceId);
  if (device === undefined) refuse(404, "DEVICE_NOT_FOUND", "unknown device");
  const challengeId = newId();
  const expiresAt = now + CHALLENGE_SECONDS * 1000;
  const text = challengeText({ challengeId, walletId: device.walletId, deviceId: device.deviceId, expiresAt });
  state.challenges.set(challengeId, { challenge: text, deviceId: device.deviceId, expiresAt });
  return { challengeId, challenge: text };
}

/** @type {import("./app.mjs").Handler} */
function authenticate({ state, body, now }) {
  const b = checkBody(
    body,
    { challengeId: uuid, challenge: text(1, MAX_CHALLENGE_BYTES), signature },
    { totpCode, backupCode },
  );
  if (b.totpCode !== undefined && b.backupCode !== undefined) {
    refuse(400, "INVALID_REQUEST", "send either a TOTP code or a backup code");
  }
  const issued = state.challenges.get(b.challengeId);
  if (issued === undefined || issued.challenge !== b.challenge) refuse(401, "CHALLENGE_INVALID", "unknown challenge");
  state.challenges.delete(b.challengeId);
  if (issued.expiresAt <= now) refuse(401, "CHALLENGE_EXPIRED", "the challenge has expired");
  const device = /** @type {import("./state.mjs").Device} */ (state.devices.get(issued.deviceId));
  if (!verifyEd25519(device.publicKey, b.challenge, b.signature)) {
    refuse(401, "SIGNATURE_INVALID", "the challenge signature does not verify with the device key");
  }
  const wallet = /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(device.walletId));
  if (isHeld(state, wallet)) refuse(423, "WALLET_SECURITY_HOLD", "the wallet is under a security hold");

  const factorGiven = b.totpCode !== undefined || b.backupCode !== undefined;
  const factorNeeded = wallet.totp.enabled || state.control.totpRequired;
  if (factorNeeded && !factorGiven) refuse(401, "TOTP_REQUIRED", "authenticator verification is required");
  if (factorGiven) {
    if (!wallet.totp.enabled) refuse(401, "TOTP_NOT_ENABLED", "no authenticator is enrolled for this wallet");
    checkSecondFactor(wallet, { totpCode: b.totpCode, backupCode: b.backupCode }, now);
  }
  const mfaComplete = !state.control.mfaIncomplete;
  const accessToken = issueSession(state, { walletId: wallet.walletId, deviceId: device.deviceId, mfaComplete, now });
  return { accessToken, expiresInSeconds: SESSION_SECONDS, mfaComplete };
}

/** @type {import("./app.mjs").Handler} */
function accessStatus({ state, session }) {
  const s = /** @type {import("./state.mjs").Session} */ (session);
  const wallet = /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(s.walletId));
  return { walletId: wallet.walletId, status: isHeld(state, wallet) ? "SECURITY_HOLD" : "ACTIVE" };
}

/** @type {import("./app.mjs").Handler} */
function revoke({ state, session, body }) {
  if (body !== undefined) checkBody(body, {});
  state.sessions.delete(/** @type {import("./state.mjs").Session} */ (session).token);
  return { revoked: true };
}

/** @type {import("./app.mjs").Handler} */
function regionAccess({ state }) {
  const code = state.control.regionCode;
  // A reply the page must refuse: normal access together with a blocking code.
  if (state.control.regionInvalid) return { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: "UK_REGION_BLOCKED" };
  if (code === null) return { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: null };
  return { normalAccess: false, canCreateWallet: false, recoveryAvailable: true, code };
}

/** @type {import("./app.mjs").Handler} */
function auditEvents({ state, session, body }) {
  const s = /** @type {import("./state.mjs").Session} */ (session);
  const b = checkBody(body, {
    events: (v) => Array.isArray(v) && v.length >= 1 && v.length <= MAX_AUDIT_EVENTS,
  });
  /** @type {Array<Record<string, any>>} */
  const events = b.events;
  for (const event of events) {
    if (!isObject(event)) refuse(400, "INVALID_REQUEST", "invalid member \"events\"");
    checkBody(event, {
      id: uuid,
      type: oneOf(AUDIT_TYPES),
      occurredAt: (v) => typeof v === "string" && !Number.isNaN(Date.parse(v)),
      walletId: (v) => v === s.walletId,
    });
  }
  const wallet = /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(s.walletId));
  for (const event of events) wallet.auditIds.add(String(event.id).toLowerCase());
  return { accepted: true, acceptedCount: events.length };
}

/** @type {Array<import("./app.mjs").Route>} */
export const authRoutes = [
  { method: "POST", path: "/api/auth/register", auth: "none", handler: register },
  { method: "POST", path: "/api/auth/device/recovery-enroll", auth: "none", handler: recoveryEnroll },
  { method: "POST", path: "/api/auth/challenge", auth: "none", handler: challenge },
  { method: "POST", path: "/api/auth/authenticate", auth: "none", handler: authenticate },
  { method: "GET", path: "/api/auth/wallet-access-status", auth: "session", handler: accessStatus },
  { method: "POST", path: "/api/auth/session/revoke", auth: "session", handler: revoke },
  { method: "GET", path: "/api/region/access", auth: "optional", handler: regionAccess },
  { method: "POST", path: "/api/audit/events", auth: "session", handler: auditEvents },
];
