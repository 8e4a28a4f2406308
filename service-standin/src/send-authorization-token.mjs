// @ts-check
// The service's send authorization: nine members in a fixed order, the bytes of its compact JSON
// in URL-safe base64 without padding, signed with the send-authorization key over a tagged text.

import { signEd25519 } from "./crypto.mjs";

export const TOKEN_TAG = "VELMORANT-BITCOIN-SEND-AUTH-v1";
export const TOKEN_LIFETIME_MS = 600_000;

/**
 * @typedef {{ authorizationId: string, walletId: string, deviceId: string, kind: string, bindingHash: string,
 *   issuedAtUnixMs: number, expiresAtUnixMs: number, requiresTotp: boolean }} TokenFields
 */

/** The signed text: the tag line and eight label lines, no final line feed. @param {TokenFields} t */
export function tokenSignedText(t) {
  return [
    TOKEN_TAG,
    `authorization=${t.authorizationId}`,
    `wallet=${t.walletId}`,
    `device=${t.deviceId}`,
    `kind=${t.kind}`,
    `binding=${t.bindingHash}`,
    `issuedAtUnixMs=${t.issuedAtUnixMs}`,
    `expiresAtUnixMs=${t.expiresAtUnixMs}`,
    `requires_totp=${t.requiresTotp ? "true" : "false"}`,
  ].join("\n");
}

/**
 * Builds and signs a token.
 * @param {string} privatePkcs8 the send-authorization key
 * @param {Omit<TokenFields, "expiresAtUnixMs">} fields
 */
export function issueToken(privatePkcs8, fields) {
  /** @type {TokenFields} */
  const t = { ...fields, expiresAtUnixMs: fields.issuedAtUnixMs + TOKEN_LIFETIME_MS };
  const signature = signEd25519(privatePkcs8, Buffer.from(tokenSignedText(t), "utf8"));
  const record = {
    authorizationId: t.authorizationId,
    walletId: t.walletId,
    deviceId: t.deviceId,
    kind: t.kind,
    bindingHash: t.bindingHash,
    issuedAtUnixMs: t.issuedAtUnixMs,
    expiresAtUnixMs: t.expiresAtUnixMs,
    requiresTotp: t.requiresTotp,
    signature,
  };
  return { token: Buffer.from(JSON.stringify(record), "utf8").toString("base64url"), fields: t };
}

/**
 * Reads a token text back: the record, or null when it is not a token of this shape.
 * @param {unknown} text
 * @returns {(TokenFields & { signature: string }) | null}
 */
export function readToken(text) {
  if (typeof text !== "string" || !/^[A-Za-z0-9_-]+$/.test(text)) return null;
  try {
    const value = JSON.parse(Buffer.from(text, "base64url").toString("utf8"));
    const ok =
      value !== null &&
      typeof value === "object" &&
      ["authorizationId", "walletId", "deviceId", "kind", "bindingHash", "signature"].every((key) => typeof value[key] === "string") &&
      Number.isSafeInteger(value.issuedAtUnixMs) &&
      Number.isSafeInteger(value.expiresAtUnixMs) &&
      typeof value.requiresTotp === "boolean";
    return ok ? value : null;
  } catch {
    return null;
  }
}

/**
 * When a token may be issued: now, or earlier when the binding expires within a token lifetime,
 * so the token never outlives its binding (the wallet refuses one that does). Null when even the
 * earliest such token would already be expired.
 * @param {number} now
 * @param {number} bindingExpiresAtMs
 */
export function tokenIssueTime(now, bindingExpiresAtMs) {
  const issuedAt = Math.min(now, bindingExpiresAtMs - TOKEN_LIFETIME_MS);
  return issuedAt > 0 && issuedAt + TOKEN_LIFETIME_MS > now ? issuedAt : null;
}

/**
 * The binding's expiry in Unix milliseconds: "expiresAt" as Unix seconds or as an RFC 3339 text.
 * @param {Record<string, unknown>} binding
 */
export function bindingExpiryMs(binding) {
  const value = binding.expiresAt;
  if (typeof value === "number" && Number.isSafeInteger(value) && value >= 0) return value * 1000;
  if (typeof value === "string" && /^\d+$/.test(value)) return Number(value) * 1000;
  if (typeof value === "string") {
    const ms = Date.parse(value);
    if (!Number.isNaN(ms)) return ms;
  }
  return null;
}
