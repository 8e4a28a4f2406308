// @ts-check
// Encrypted recovery packages kept for a wallet: listed, uploaded, fetched and deleted with a
// session of that wallet. The service stores the ciphertext only (a portable backup encrypted on
// the device under a key it never sees); it checks the shape and size, never the content.
// The control switch makes the next restore completions fail.

import { bool, checkBody, isObject, oneOf, refuse, text } from "./checks.mjs";
import { randomUUID } from "node:crypto";

export const PACKAGE_VERSION = 1;
/** A portable backup is at most 96 KiB of text; the body limit keeps uploads smaller still. */
export const MAX_CIPHERTEXT_CHARS = 96 * 1024;
export const MAX_PACKAGES_PER_WALLET = 10;

/** @typedef {{ id: string, walletId: string, createdAt: string, ciphertext: string }} RecoveryPackage */

/**
 * @param {import("./state.mjs").State} state
 * @param {string} walletId
 * @returns {RecoveryPackage[]}
 */
function packagesOf(state, walletId) {
  let list = state.recoveryPackages.get(walletId);
  if (list === undefined) {
    list = [];
    state.recoveryPackages.set(walletId, list);
  }
  return list;
}

/** @param {import("./app.mjs").Context} context */
function owned({ state, session, params }) {
  const id = params?.id ?? "";
  const list = packagesOf(state, /** @type {import("./state.mjs").Session} */ (session).walletId);
  const index = list.findIndex((stored) => stored.id === id);
  if (index < 0) refuse(404, "RECOVERY_PACKAGE_NOT_FOUND", "no such recovery package");
  return { list, index, stored: /** @type {RecoveryPackage} */ (list[index]) };
}

/** The package text must be a JSON object (a portable backup), not just any text. */
function isPackageText(/** @type {unknown} */ value) {
  if (!text(1, MAX_CIPHERTEXT_CHARS)(value)) return false;
  try {
    return isObject(JSON.parse(/** @type {string} */ (value)));
  } catch {
    return false;
  }
}

/** @type {import("./app.mjs").Handler} */
function list({ state, session }) {
  return packagesOf(state, /** @type {import("./state.mjs").Session} */ (session).walletId).map(({ id, createdAt }) => ({
    id,
    createdAt,
  }));
}

/** @type {import("./app.mjs").Handler} */
function upload({ state, session, body, now }) {
  const b = checkBody(body, { version: oneOf([PACKAGE_VERSION]), ciphertext: isPackageText });
  const walletId = /** @type {import("./state.mjs").Session} */ (session).walletId;
  const stored = packagesOf(state, walletId);
  if (stored.length >= MAX_PACKAGES_PER_WALLET) {
    refuse(409, "RECOVERY_PACKAGE_LIMIT", "delete an older recovery package first");
  }
  /** @type {RecoveryPackage} */
  const created = { id: randomUUID(), walletId, createdAt: new Date(now).toISOString(), ciphertext: b.ciphertext };
  stored.push(created);
  return { id: created.id, createdAt: created.createdAt };
}

/** @type {import("./app.mjs").Handler} */
function fetchOne(context) {
  const { stored } = owned(context);
  return { id: stored.id, createdAt: stored.createdAt, version: PACKAGE_VERSION, ciphertext: stored.ciphertext };
}

/** @type {import("./app.mjs").Handler} */
function remove(context) {
  const { list: stored, index } = owned(context);
  stored.splice(index, 1);
  return { deleted: true };
}

/** @type {import("./app.mjs").Handler} */
function completionFails({ state, body }) {
  const b = checkBody(body, { fail: bool });
  if (b.fail) state.restoreFaults.add("complete");
  else state.restoreFaults.delete("complete");
  return { fail: b.fail };
}

/** @type {Array<import("./app.mjs").Route>} */
export const recoveryPackageRoutes = [
  { method: "GET", path: "/api/auth/recovery-packages", auth: "full", handler: list },
  { method: "POST", path: "/api/auth/recovery-packages", auth: "full", handler: upload },
  { method: "GET", path: "/api/auth/recovery-packages/{id}", auth: "full", handler: fetchOne },
  { method: "DELETE", path: "/api/auth/recovery-packages/{id}", auth: "full", handler: remove },
];

/** @type {Array<import("./app.mjs").Route>} */
export const recoveryPackageControlRoutes = [
  { method: "POST", path: "/standin/control/restore-completion", auth: "control", handler: completionFails },
];
