// @ts-check
// The two settings only the service may approve: the "never" auto-lock policy and the profile
// display name. Each starts with a challenge bound to the session's wallet and device key, takes
// the device's signature back (and a second factor when the wallet has an authenticator), and
// answers material signed with the profile and policy key, which the native side verifies.
// A control switch makes the next request of one route fail ("reject") or hang ("stall").

import { backupCode, checkBody, oneOf, refuse, totpCode } from "./checks.mjs";
import { decodeBase64, newId, sha256Hex, signEd25519, verifyEd25519 } from "./crypto.mjs";
import { checkSecondFactor } from "./totp-routes.mjs";

export const AUTO_LOCK_PROOF_TAG = "VELMORANT-AUTO-LOCK-PROOF-v1";
export const AUTO_LOCK_POLICY_DOMAIN = "VELMORANT-AUTO-LOCK-POLICY-v1";
export const PROFILE_NAME_PROOF_TAG = "VELMORANT-PROFILE-NAME-PROOF-v1";
export const PROFILE_NAME_GRANT_DOMAIN = "VELMORANT-PROFILE-NAME-GRANT-v1";
export const PROFILE_NAME_COMMITMENT_TAG = "VELMORANT-PROFILE-NAME-v1";
/** Proof requests live well inside the native side's 125-second window. */
const PROOF_LIFETIME_MS = 120_000;
const POLICY_LIFETIME_MS = 30_000;
const GRANT_LIFETIME_MS = 15_000;
const STALL_LIMIT_MS = 60_000;

export const FAULT_ROUTES = /** @type {const} */ ([
  "auto-lock/challenge",
  "auto-lock/authorize-never",
  "auto-lock/signed-policy",
  "profile-name/challenge",
  "profile-name/authorize",
  "profile-name/synchronize",
]);

/** The refusal code of each route when the control asks it to reject. */
const REJECTION_CODES = {
  "auto-lock/challenge": "AUTO_LOCK_CHALLENGE_UNAVAILABLE",
  "auto-lock/authorize-never": "AUTO_LOCK_AUTHORIZATION_REJECTED",
  "auto-lock/signed-policy": "AUTO_LOCK_POLICY_UNAVAILABLE",
  "profile-name/challenge": "PROFILE_NAME_CHALLENGE_UNAVAILABLE",
  "profile-name/authorize": "PROFILE_NAME_AUTHORIZATION_REJECTED",
  "profile-name/synchronize": "PROFILE_NAME_SYNC_REJECTED",
};

const HEX64 = /^[0-9a-f]{64}$/;
/** @type {import("./checks.mjs").Check} */
const hex64 = (value) => typeof value === "string" && HEX64.test(value);
/** @type {import("./checks.mjs").Check} */
const shortText = (value) => typeof value === "string" && value.length > 0 && value.length <= 4096;

/**
 * @typedef {{ kind: "auto-lock" | "profile-name", challengeId: string, walletId: string, deviceId: string,
 *   proof: string, mfaRequired: boolean, nameCommitment: string, expiresAt: number }} ProtectedChallenge
 */

/**
 * @param {import("./state.mjs").State} state
 * @param {typeof FAULT_ROUTES[number]} route
 */
async function applyFault(state, route) {
  const mode = state.protectedFaults.get(route);
  if (mode === undefined) return;
  state.protectedFaults.delete(route);
  if (mode === "stall") {
    await new Promise((resolve) => setTimeout(resolve, STALL_LIMIT_MS).unref());
    refuse(504, "STALLED", "the stand-in held this request as asked");
  }
  refuse(403, REJECTION_CODES[route], "the stand-in rejected this request as asked");
}

/** @param {import("./app.mjs").Context} context */
function partiesOf({ state, session }) {
  const s = /** @type {import("./state.mjs").Session} */ (session);
  const wallet = /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(s.walletId));
  const device = state.devices.get(s.deviceId);
  if (device === undefined || device.walletId !== wallet.walletId) refuse(403, "DEVICE_UNKNOWN", "the session's device is unknown");
  return { session: s, wallet, device };
}

/**
 * @param {import("./app.mjs").Context} context
 * @param {"auto-lock" | "profile-name"} kind
 * @param {string} challengeId
 * @param {string} proof
 * @param {string} code refusal code
 */
function takeChallenge(context, kind, challengeId, proof, code) {
  const { session } = partiesOf(context);
  const issued = context.state.protectedChallenges.get(challengeId);
  // One use: a refused attempt needs a fresh challenge, as the page expects.
  context.state.protectedChallenges.delete(challengeId);
  if (
    issued === undefined ||
    issued.kind !== kind ||
    issued.walletId !== session.walletId ||
    issued.deviceId !== session.deviceId ||
    issued.proof !== proof ||
    issued.expiresAt <= context.now
  ) {
    refuse(403, code, "the challenge is unknown, expired or belongs to another session");
  }
  return issued;
}

/**
 * Checks the second factor a challenge asked for; answers the grant's factor name.
 * @param {import("./state.mjs").Wallet} wallet
 * @param {boolean} required
 * @param {{ totpCode?: string, backupCode?: string }} body
 * @param {number} now
 * @param {string} code refusal code
 */
function factorOf(wallet, required, body, now, code) {
  const given = (body.totpCode !== undefined ? 1 : 0) + (body.backupCode !== undefined ? 1 : 0);
  if (!required) {
    if (given !== 0) refuse(400, "INVALID_REQUEST", "no second factor was asked for");
    return "none";
  }
  if (given !== 1) refuse(403, code, "send exactly one of totpCode and backupCode");
  checkSecondFactor(wallet, body, now);
  return body.backupCode !== undefined ? "backup" : "totp";
}

/**
 * @param {import("./keys.mjs").StandinKeys} keys
 * @param {Record<string, unknown>} record
 */
function signedRecord(keys, record) {
  const bytes = Buffer.from(JSON.stringify(record), "utf8");
  return { payload: bytes.toString("base64"), signature: signEd25519(keys.profilePolicy.privatePkcs8, bytes) };
}

/**
 * @param {import("./app.mjs").Context} context
 * @param {"auto-lock" | "profile-name"} kind
 * @param {string} tag
 * @param {string} nameCommitment
 */
function issueChallenge(context, kind, tag, nameCommitment) {
  const { session, wallet, device } = partiesOf(context);
  const challengeId = newId();
  const expiresAt = context.now + PROOF_LIFETIME_MS;
  const members = { challengeId, walletId: wallet.walletId, devicePublicKey: device.publicKey, expiresAt };
  const proof = `${tag}\n${JSON.stringify(kind === "profile-name" ? { ...members, nameCommitment } : members)}`;
  const mfaRequired = wallet.totp.enabled;
  context.state.protectedChallenges.set(challengeId, {
    kind, challengeId, walletId: wallet.walletId, deviceId: session.deviceId, proof, mfaRequired, nameCommitment, expiresAt,
  });
  return { challengeId, proof, mfaRequired };
}

/** @type {import("./app.mjs").Handler} */
async function autoLockChallenge(context) {
  checkBody(context.body ?? {}, {});
  await applyFault(context.state, "auto-lock/challenge");
  return issueChallenge(context, "auto-lock", AUTO_LOCK_PROOF_TAG, "");
}

/** @type {import("./app.mjs").Handler} */
async function authorizeNever(context) {
  const b = checkBody(context.body, { challengeId: shortText, proof: shortText, signature: shortText }, { totpCode, backupCode });
  await applyFault(context.state, "auto-lock/authorize-never");
  const code = "AUTO_LOCK_AUTHORIZATION_REJECTED";
  const issued = takeChallenge(context, "auto-lock", b.challengeId, b.proof, code);
  const { wallet, device } = partiesOf(context);
  if (!verifyEd25519(device.publicKey, issued.proof, b.signature)) refuse(403, code, "the device signature does not verify");
  factorOf(wallet, issued.mfaRequired, b, context.now, code);
  wallet.preferences = { ...wallet.preferences, autoLock: "never" };
  return { autoLock: "never" };
}

/** @type {import("./app.mjs").Handler} */
async function signedPolicy(context) {
  const b = checkBody(context.body, { nonce: hex64 });
  await applyFault(context.state, "auto-lock/signed-policy");
  const { wallet, device } = partiesOf(context);
  const stored = wallet.preferences.autoLock;
  const policy = typeof stored === "string" && ["never", "15m", "30m", "1h"].includes(stored) ? stored : "15m";
  return signedRecord(context.keys, {
    domain: AUTO_LOCK_POLICY_DOMAIN,
    nonce: b.nonce,
    walletId: wallet.walletId,
    devicePublicKey: device.publicKey,
    issuedAt: context.now,
    expiresAt: context.now + POLICY_LIFETIME_MS,
    policy,
  });
}

/**
 * The commitment the native store computes for a name and salt.
 * @param {string} name
 * @param {string} salt
 */
export function profileNameCommitment(name, salt) {
  return sha256Hex(`${PROFILE_NAME_COMMITMENT_TAG}\n${salt}\n${name}`);
}

/** @type {import("./app.mjs").Handler} */
async function profileNameChallenge(context) {
  const b = checkBody(context.body, { nameCommitment: hex64 });
  await applyFault(context.state, "profile-name/challenge");
  const issued = issueChallenge(context, "profile-name", PROFILE_NAME_PROOF_TAG, b.nameCommitment);
  return {
    ...issued,
    challengeSignature: signEd25519(context.keys.profilePolicy.privatePkcs8, Buffer.from(issued.proof, "utf8")),
  };
}

/** @type {import("./app.mjs").Handler} */
async function profileNameAuthorize(context) {
  const b = checkBody(
    context.body,
    { challengeId: shortText, proof: shortText, signature: shortText, nativeNonce: hex64, synchronize: oneOf([true]) },
    { totpCode, backupCode },
  );
  await applyFault(context.state, "profile-name/authorize");
  const code = "PROFILE_NAME_AUTHORIZATION_REJECTED";
  const issued = takeChallenge(context, "profile-name", b.challengeId, b.proof, code);
  const { wallet, device } = partiesOf(context);
  const signed = `${issued.proof}\n${b.nativeNonce}`;
  if (!verifyEd25519(device.publicKey, signed, b.signature)) refuse(403, code, "the device signature does not verify");
  const factor = factorOf(wallet, issued.mfaRequired, b, context.now, code);
  return signedRecord(context.keys, {
    domain: PROFILE_NAME_GRANT_DOMAIN,
    walletId: wallet.walletId,
    devicePublicKey: device.publicKey,
    proofHash: sha256Hex(signed),
    nameCommitment: issued.nameCommitment,
    issuedAt: context.now,
    expiresAt: context.now + GRANT_LIFETIME_MS,
    mfaRequired: issued.mfaRequired,
    factor,
  });
}

/** @type {import("./app.mjs").Handler} */
async function profileNameSynchronize(context) {
  const b = checkBody(context.body, { name: shortText, salt: hex64, payload: shortText, signature: shortText });
  await applyFault(context.state, "profile-name/synchronize");
  const { wallet, device } = partiesOf(context);
  const bytes = decodeBase64(b.payload);
  if (bytes === null || !verifyEd25519(Buffer.from(context.keys.profilePolicy.publicHex, "hex"), bytes, b.signature)) {
    refuse(403, "PROFILE_NAME_SYNC_REJECTED", "the grant does not verify");
  }
  /** @type {Record<string, unknown>} */
  let grant;
  try {
    grant = JSON.parse(bytes.toString("utf8"));
  } catch {
    refuse(400, "INVALID_REQUEST", "the grant is not JSON");
  }
  if (
    grant.domain !== PROFILE_NAME_GRANT_DOMAIN ||
    grant.walletId !== wallet.walletId ||
    grant.devicePublicKey !== device.publicKey ||
    grant.nameCommitment !== profileNameCommitment(b.name, b.salt)
  ) {
    refuse(403, "PROFILE_NAME_SYNC_REJECTED", "the grant does not name this wallet, device and name");
  }
  const profile = context.state.profileNames.get(wallet.walletId);
  const revision = (profile?.revision ?? 0) + 1;
  context.state.profileNames.set(wallet.walletId, { name: b.name, revision });
  return { synchronized: true, revision: String(revision) };
}

/** @type {import("./app.mjs").Handler} */
function setFault({ state, body }) {
  const b = checkBody(body, { route: oneOf([...FAULT_ROUTES]), mode: oneOf(["reject", "stall", null]) });
  if (b.mode === null) state.protectedFaults.delete(b.route);
  else state.protectedFaults.set(b.route, b.mode);
  return { route: b.route, mode: b.mode };
}

/** @type {import("./app.mjs").Handler} */
function profileName({ state, query }) {
  const profile = state.profileNames.get(query.get("walletId") ?? "");
  return { name: profile?.name ?? null, revision: profile === undefined ? null : String(profile.revision) };
}

/** @type {Array<import("./app.mjs").Route>} */
export const protectedSettingsRoutes = [
  { method: "POST", path: "/api/auth/auto-lock/challenge", auth: "full", handler: autoLockChallenge },
  { method: "POST", path: "/api/auth/auto-lock/authorize-never", auth: "full", handler: authorizeNever },
  { method: "POST", path: "/api/auth/auto-lock/signed-policy", auth: "full", handler: signedPolicy },
  { method: "POST", path: "/api/auth/profile-name/challenge", auth: "full", handler: profileNameChallenge },
  { method: "POST", path: "/api/auth/profile-name/authorize", auth: "full", handler: profileNameAuthorize },
  { method: "POST", path: "/api/auth/profile-name/synchronize", auth: "full", handler: profileNameSynchronize },
];

/** @type {Array<import("./app.mjs").Route>} */
export const protectedSettingsControlRoutes = [
  { method: "POST", path: "/standin/control/protected-settings", auth: "control", handler: setFault },
  { method: "GET", path: "/standin/control/profile-name", auth: "control", handler: profileName },
];
