// @ts-check
// The stand-in's three signing keys (send authorization and PSBT approval, restore grant,
// profile and policy): kept in one file of the build directory, readable by its owner only.

import { closeSync, openSync, readFileSync, writeSync } from "node:fs";
import { generateSigningKey } from "./crypto.mjs";

export const KEY_ROLES = /** @type {const} */ ({
  sendAuthorization: "VELMORANT_SEND_AUTHORIZATION_KEY",
  restoreGrant: "VELMORANT_RESTORE_GRANT_KEY",
  profilePolicy: "VELMORANT_PROFILE_POLICY_KEY",
});

/** @typedef {{ privatePkcs8: string, publicHex: string }} SigningKey */
/** @typedef {Record<keyof typeof KEY_ROLES, SigningKey>} StandinKeys */

/** @returns {StandinKeys} */
export function generateKeys() {
  return {
    sendAuthorization: generateSigningKey(),
    restoreGrant: generateSigningKey(),
    profilePolicy: generateSigningKey(),
  };
}

/**
 * @param {unknown} value
 * @returns {value is StandinKeys}
 */
function isKeys(value) {
  if (value === null || typeof value !== "object") return false;
  const record = /** @type {Record<string, unknown>} */ (value);
  return Object.keys(KEY_ROLES).every((role) => {
    const key = /** @type {Record<string, unknown> | undefined} */ (record[role]);
    return (
      key !== undefined &&
      typeof key.privatePkcs8 === "string" &&
      typeof key.publicHex === "string" &&
      /^[0-9a-f]{64}$/.test(key.publicHex)
    );
  });
}

/**
 * Reads the key file.
 * @param {string} file
 * @returns {StandinKeys}
 */
export function readKeys(file) {
  const parsed = JSON.parse(readFileSync(file, "utf8"));
  if (!isKeys(parsed)) throw new Error(`${file} is not a stand-in key file`);
  return parsed;
}

/**
 * Reads the key file, creating it (mode 0600) with new keys when it does not exist.
 * @param {string} file
 * @returns {StandinKeys}
 */
export function ensureKeys(file) {
  let fd;
  try {
    fd = openSync(file, "wx", 0o600);
  } catch (error) {
    if (/** @type {NodeJS.ErrnoException} */ (error).code === "EEXIST") return readKeys(file);
    throw error;
  }
  const keys = generateKeys();
  try {
    writeSync(fd, `${JSON.stringify(keys, null, 2)}\n`);
  } finally {
    closeSync(fd);
  }
  return keys;
}
