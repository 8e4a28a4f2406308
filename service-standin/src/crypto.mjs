// @ts-check
// Ed25519 over raw 32-byte keys (as the wallet writes them: standard base64), SHA-256, and ids.

import { createHash, createPrivateKey, createPublicKey, generateKeyPairSync, randomBytes, randomUUID, sign, verify } from "node:crypto";

const SPKI_ED25519_PREFIX = Buffer.from("302a300506032b6570032100", "hex");
const BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

/**
 * Decodes canonical standard base64 with padding, or answers null.
 * @param {unknown} text
 * @returns {Buffer | null}
 */
export function decodeBase64(text) {
  if (typeof text !== "string" || !BASE64.test(text)) return null;
  const bytes = Buffer.from(text, "base64");
  return bytes.toString("base64") === text ? bytes : null;
}

/**
 * True for the base64 text of a 32-byte key.
 * @param {unknown} text
 */
export function isPublicKeyText(text) {
  const bytes = decodeBase64(text);
  return bytes !== null && bytes.length === 32;
}

/**
 * Verifies an Ed25519 signature (base64) over a message with a raw public key (base64 or bytes).
 * @param {string | Buffer} publicKey
 * @param {string | Buffer} message
 * @param {unknown} signature
 */
export function verifyEd25519(publicKey, message, signature) {
  const raw = typeof publicKey === "string" ? decodeBase64(publicKey) : publicKey;
  const sig = typeof signature === "string" ? decodeBase64(signature) : null;
  if (raw === null || raw.length !== 32 || sig === null || sig.length !== 64) return false;
  try {
    const key = createPublicKey({ key: Buffer.concat([SPKI_ED25519_PREFIX, raw]), format: "der", type: "spki" });
    return verify(null, Buffer.from(message), key, sig);
  } catch {
    return false;
  }
}

/** A new Ed25519 key pair: the private key as PKCS#8 base64 and the public key as 64 hex characters. */
export function generateSigningKey() {
  const { privateKey, publicKey } = generateKeyPairSync("ed25519");
  const spki = publicKey.export({ format: "der", type: "spki" });
  return {
    privatePkcs8: privateKey.export({ format: "der", type: "pkcs8" }).toString("base64"),
    publicHex: spki.subarray(SPKI_ED25519_PREFIX.length).toString("hex"),
  };
}

/**
 * Signs bytes with a PKCS#8 private key; answers standard base64.
 * @param {string} privatePkcs8
 * @param {Buffer} message
 */
export function signEd25519(privatePkcs8, message) {
  const key = createPrivateKey({ key: Buffer.from(privatePkcs8, "base64"), format: "der", type: "pkcs8" });
  return sign(null, message, key).toString("base64");
}

/** @param {string | Buffer} data */
export function sha256Hex(data) {
  return createHash("sha256").update(data).digest("hex");
}

export function newId() {
  return randomUUID();
}

export function newToken() {
  return randomBytes(32).toString("base64url");
}

/** @param {number} length */
export function randomHexUpper(length) {
  return randomBytes(Math.ceil(length / 2)).toString("hex").slice(0, length).toUpperCase();
}
