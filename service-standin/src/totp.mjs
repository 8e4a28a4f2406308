// @ts-check
// RFC 6238 codes (SHA-1, 6 digits, 30 s, base32 secrets) and single-use backup codes.

import * as OTPAuth from "otpauth";
import { randomHexUpper, sha256Hex } from "./crypto.mjs";

export const TOTP_PERIOD_SECONDS = 30;
export const BACKUP_CODE_COUNT = 10;

/** A new base32 secret of 160 bits. */
export function newSecret() {
  return new OTPAuth.Secret({ size: 20 }).base32;
}

/** @param {string} secret */
function totpOf(secret) {
  return new OTPAuth.TOTP({
    issuer: "Velmorant",
    label: "customer",
    algorithm: "SHA1",
    digits: 6,
    period: TOTP_PERIOD_SECONDS,
    secret: OTPAuth.Secret.fromBase32(secret),
  });
}

/**
 * The code of a secret at a time.
 * @param {string} secret
 * @param {number} timestampMs
 */
export function codeAt(secret, timestampMs) {
  return totpOf(secret).generate({ timestamp: timestampMs });
}

/**
 * The time step a code matches (one step either side of now is accepted), or null.
 * @param {string} secret
 * @param {string} code
 * @param {number} timestampMs
 */
export function matchingCounter(secret, code, timestampMs) {
  const delta = totpOf(secret).validate({ token: code, timestamp: timestampMs, window: 1 });
  if (delta === null) return null;
  return Math.floor(timestampMs / 1000 / TOTP_PERIOD_SECONDS) + delta;
}

/** Ten distinct backup codes of 32 upper-case hexadecimal characters. */
export function newBackupCodes() {
  const codes = new Set();
  while (codes.size < BACKUP_CODE_COUNT) codes.add(randomHexUpper(32));
  return /** @type {string[]} */ ([...codes]);
}

/** @param {string} code */
export function backupCodeHash(code) {
  return sha256Hex(`velmorant-standin-backup:${code.toUpperCase()}`);
}
