// @ts-check
// Switches for tests, served only when the stand-in runs with --control: region code (or a reply
// that breaks the region record's rules), security hold, a required second factor, sessions
// without a completed second factor, one wallet's authenticator (unavailable, or already
// enrolled), a failing next request, a clock offset, and a reset of everything.

import { bool, checkBody, oneOf, refuse, uuid } from "./checks.mjs";
import { resetState } from "./state.mjs";
import { backupCodeHash, newBackupCodes, newSecret } from "./totp.mjs";

const REGION_CODES = [
  null,
  "UK_REGION_BLOCKED",
  "REGION_UNVERIFIED",
  "VPN_PROXY_BLOCKED",
  "VPN_STATUS_UNVERIFIED",
  "VPN_POLICY_UNAVAILABLE",
];

/** @type {import("./app.mjs").Handler} */
function region({ state, body }) {
  const b = checkBody(body, { code: oneOf(REGION_CODES) }, { invalid: bool });
  state.control.regionCode = b.code;
  state.control.regionInvalid = b.invalid === true;
  return { code: b.code, invalid: state.control.regionInvalid };
}

/** @type {import("./app.mjs").Handler} */
function hold({ state, body }) {
  const b = checkBody(body, { held: bool }, { walletId: uuid });
  if (b.walletId === undefined) {
    state.control.holdAll = b.held;
  } else {
    const wallet = state.wallets.get(b.walletId);
    if (wallet === undefined) refuse(404, "WALLET_NOT_FOUND", "unknown wallet");
    wallet.held = b.held;
  }
  return { held: b.held };
}

/** @type {import("./app.mjs").Handler} */
function totpRequired({ state, body }) {
  state.control.totpRequired = checkBody(body, { required: bool }).required;
  return { required: state.control.totpRequired };
}

/** @type {import("./app.mjs").Handler} */
function mfaIncomplete({ state, body }) {
  state.control.mfaIncomplete = checkBody(body, { enabled: bool }).enabled;
  return { enabled: state.control.mfaIncomplete };
}

/**
 * One wallet's authenticator: `available` false makes the service offer none (status answers
 * `available` false and enrolment is refused); `enrolled` true enrols one at once and answers its
 * setup key and backup codes, `enrolled` false removes it.
 * @type {import("./app.mjs").Handler}
 */
function walletTotp({ state, body }) {
  const b = checkBody(body, { walletId: uuid }, { available: bool, enrolled: bool });
  const wallet = state.wallets.get(b.walletId);
  if (wallet === undefined) refuse(404, "WALLET_NOT_FOUND", "unknown wallet");
  if (b.available !== undefined) {
    if (b.available) state.control.totpUnavailable.delete(b.walletId);
    else state.control.totpUnavailable.add(b.walletId);
  }
  /** @type {Record<string, unknown>} */
  const reply = { walletId: b.walletId, available: !state.control.totpUnavailable.has(b.walletId) };
  if (b.enrolled === true) {
    const secret = newSecret();
    const codes = newBackupCodes();
    wallet.totp = { enabled: true, secret, pending: null, lastCounter: -1, backupHashes: new Set(codes.map(backupCodeHash)) };
    Object.assign(reply, { secret, backupCodes: codes });
  } else if (b.enrolled === false) {
    wallet.totp = { enabled: false, secret: null, pending: null, lastCounter: -1, backupHashes: new Set() };
  }
  return { ...reply, enrolled: wallet.totp.enabled };
}

/** @type {import("./app.mjs").Handler} */
function failNext({ state, body }) {
  const b = checkBody(
    body,
    { mode: oneOf(["500", "html502", "hang", "off"]) },
    { path: (v) => typeof v === "string" && /^\/api\/[\x21-\x7e]{0,200}$/.test(v), persist: bool },
  );
  if (b.mode === "off") {
    state.control.failNext = null;
    return { mode: "off" };
  }
  /** @type {import("./state.mjs").FailNext} */
  const failure = { mode: b.mode };
  if (b.path !== undefined) failure.path = b.path;
  if (b.persist === true) failure.persist = true;
  state.control.failNext = failure;
  return failure;
}

/** @type {import("./app.mjs").Handler} */
function clock({ state, body }) {
  const b = checkBody(body, { offsetMs: (v) => Number.isSafeInteger(v) && Math.abs(/** @type {number} */ (v)) <= 366 * 86_400_000 });
  state.control.clockOffsetMs = b.offsetMs;
  return { offsetMs: b.offsetMs };
}

/** @type {import("./app.mjs").Handler} */
function reset({ state }) {
  resetState(state);
  return { reset: true };
}

/** @type {import("./app.mjs").Handler} */
function wallets({ state, now }) {
  return {
    now,
    wallets: [...state.wallets.values()].map((wallet) => ({
      walletId: wallet.walletId,
      identityKey: wallet.identityKey,
      totpEnabled: wallet.totp.enabled,
      held: wallet.held,
      auditEvents: wallet.auditIds.size,
    })),
    sessions: state.sessions.size,
  };
}

/** @type {Array<import("./app.mjs").Route>} */
export const controlRoutes = [
  { method: "POST", path: "/standin/control/region", auth: "control", handler: region },
  { method: "POST", path: "/standin/control/hold", auth: "control", handler: hold },
  { method: "POST", path: "/standin/control/totp-required", auth: "control", handler: totpRequired },
  { method: "POST", path: "/standin/control/mfa-incomplete", auth: "control", handler: mfaIncomplete },
  { method: "POST", path: "/standin/control/totp", auth: "control", handler: walletTotp },
  { method: "POST", path: "/standin/control/fail-next", auth: "control", handler: failNext },
  { method: "POST", path: "/standin/control/clock", auth: "control", handler: clock },
  { method: "POST", path: "/standin/control/reset", auth: "control", handler: reset },
  { method: "GET", path: "/standin/control/state", auth: "control", handler: wallets },
];
