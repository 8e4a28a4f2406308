// @ts-check
// The authenticator: enrolment, verification, rotation, disabling and backup codes. Codes are
// checked one step either side of now; a step once used, and a backup code once used, never
// pass again.

import { backupCode, checkBody, oneOf, refuse, totpCode } from "./checks.mjs";
import { backupCodeHash, matchingCounter, newBackupCodes, newSecret } from "./totp.mjs";

const BACKUP_CODE_FORMAT = "hex128-v2";

/**
 * Checks a TOTP code or a backup code of an enabled authenticator and uses it up.
 * @param {import("./state.mjs").Wallet} wallet
 * @param {{ totpCode?: string, backupCode?: string }} factor
 * @param {number} now
 */
export function checkSecondFactor(wallet, factor, now) {
  const totp = wallet.totp;
  if (factor.backupCode !== undefined) {
    const hash = backupCodeHash(factor.backupCode);
    if (!totp.backupHashes.delete(hash)) refuse(401, "BACKUP_CODE_INVALID", "the backup code is not valid");
    return;
  }
  const counter = totp.secret === null || factor.totpCode === undefined ? null : matchingCounter(totp.secret, factor.totpCode, now);
  if (counter === null || counter <= totp.lastCounter) refuse(401, "TOTP_INVALID", "the authenticator code is not valid");
  totp.lastCounter = counter;
}

/** @param {import("./app.mjs").Context} context */
function walletOf({ state, session }) {
  return /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId));
}

/** @param {import("./state.mjs").Wallet} wallet */
function issueBackupCodes(wallet) {
  const codes = newBackupCodes();
  wallet.totp.backupHashes = new Set(codes.map(backupCodeHash));
  return codes;
}

/** @type {import("./app.mjs").Handler} */
function status(context) {
  return { enabled: walletOf(context).totp.enabled, available: true };
}

/** @type {import("./app.mjs").Handler} */
function enroll(context) {
  if (context.body !== undefined) checkBody(context.body, {});
  const wallet = walletOf(context);
  if (wallet.totp.enabled) refuse(409, "TOTP_ALREADY_ENABLED", "an authenticator is already enrolled");
  wallet.totp.pending = newSecret();
  return { secret: wallet.totp.pending };
}

/** @type {import("./app.mjs").Handler} */
function verify(context) {
  const b = checkBody(context.body, { code: totpCode, backupCodeFormat: oneOf([BACKUP_CODE_FORMAT]) });
  const wallet = walletOf(context);
  const totp = wallet.totp;
  const session = /** @type {import("./state.mjs").Session} */ (context.session);
  if (totp.pending !== null) {
    const counter = matchingCounter(totp.pending, b.code, context.now);
    if (counter === null) refuse(400, "TOTP_INVALID", "the authenticator code is not valid");
    totp.secret = totp.pending;
    totp.pending = null;
    totp.enabled = true;
    totp.lastCounter = counter;
    session.mfaComplete = true;
    return { verified: true, backupCodes: issueBackupCodes(wallet) };
  }
  if (!totp.enabled) refuse(409, "TOTP_NOT_ENABLED", "no authenticator is enrolled for this wallet");
  checkSecondFactor(wallet, { totpCode: b.code }, context.now);
  session.mfaComplete = true;
  return { verified: true };
}

/** @param {import("./app.mjs").Context} context */
function requireFullSession(context) {
  if (!(/** @type {import("./state.mjs").Session} */ (context.session).mfaComplete)) {
    refuse(403, "MFA_REQUIRED", "complete authenticator verification first");
  }
}

/** @type {import("./app.mjs").Handler} */
function rotate(context) {
  const b = checkBody(context.body, { currentCode: totpCode });
  requireFullSession(context);
  const wallet = walletOf(context);
  if (!wallet.totp.enabled) refuse(409, "TOTP_NOT_ENABLED", "no authenticator is enrolled for this wallet");
  checkSecondFactor(wallet, { totpCode: b.currentCode }, context.now);
  wallet.totp.pending = newSecret();
  return { secret: wallet.totp.pending };
}

/**
 * The body of disable and regenerate: a code or a backup code, with the backup-code format.
 * @param {unknown} body
 */
function factorBody(body) {
  const b = checkBody(body, { backupCodeFormat: oneOf([BACKUP_CODE_FORMAT]) }, { code: totpCode, backupCode });
  if ((b.code === undefined) === (b.backupCode === undefined)) {
    refuse(400, "INVALID_REQUEST", "send exactly one of a code and a backup code");
  }
  return { totpCode: b.code, backupCode: b.backupCode };
}

/** @type {import("./app.mjs").Handler} */
function disable(context) {
  const factor = factorBody(context.body);
  requireFullSession(context);
  const wallet = walletOf(context);
  if (!wallet.totp.enabled) refuse(409, "TOTP_NOT_ENABLED", "no authenticator is enrolled for this wallet");
  checkSecondFactor(wallet, factor, context.now);
  wallet.totp = { enabled: false, secret: null, pending: null, lastCounter: -1, backupHashes: new Set() };
  return { disabled: true };
}

/** @type {import("./app.mjs").Handler} */
function regenerate(context) {
  const factor = factorBody(context.body);
  requireFullSession(context);
  const wallet = walletOf(context);
  if (!wallet.totp.enabled) refuse(409, "TOTP_NOT_ENABLED", "no authenticator is enrolled for this wallet");
  checkSecondFactor(wallet, factor, context.now);
  return { backupCodes: issueBackupCodes(wallet) };
}

/** @type {Array<import("./app.mjs").Route>} */
export const totpRoutes = [
  { method: "GET", path: "/api/auth/totp/status", auth: "session", handler: status },
  { method: "POST", path: "/api/auth/totp/enroll", auth: "full", handler: enroll },
  { method: "POST", path: "/api/auth/totp/verify", auth: "session", handler: verify },
  { method: "POST", path: "/api/auth/totp/rotate", auth: "session", handler: rotate },
  { method: "POST", path: "/api/auth/totp/disable", auth: "session", handler: disable },
  { method: "POST", path: "/api/auth/totp/backup/regenerate", auth: "session", handler: regenerate },
];
