// @ts-check
// The service's send authorizations: after a fresh second factor (when the wallet has one), a
// signed token for exactly the binding previewed under the named challenge; later checked again
// when the signed payment is submitted, and usable once.

import { randomUUID } from "node:crypto";
import { canonicalJson } from "./canonical-json.mjs";
import { backupCode, checkBody, isObject, oneOf, refuse, totpCode, uuid } from "./checks.mjs";
import { sha256Hex, verifyEd25519 } from "./crypto.mjs";
import { findChallenge, takeChallenge } from "./send-challenges.mjs";
import { bindingExpiryMs, issueToken, readToken, TOKEN_LIFETIME_MS, tokenIssueTime, tokenSignedText } from "./send-authorization-token.mjs";
import { checkSecondFactor } from "./totp-routes.mjs";
import { intentCanonicalText } from "./transfer-intent.mjs";

/** @param {import("./app.mjs").Context} context */
export function walletOfSession({ state, session }) {
  return /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId));
}

/**
 * A fresh authenticator code or backup code when the wallet has an authenticator (or the
 * service demands one). Answers whether one was required.
 * @param {import("./app.mjs").Context} context
 * @param {{ totpCode?: string, backupCode?: string }} factor
 */
function requireFreshFactor(context, factor) {
  const wallet = walletOfSession(context);
  const required = wallet.totp.enabled || context.state.control.totpRequired;
  if (!required) return false;
  if (factor.totpCode === undefined && factor.backupCode === undefined) {
    refuse(403, "SEND_FACTOR_REQUIRED", "fresh authenticator factor required");
  }
  try {
    checkSecondFactor(wallet, factor, context.now);
  } catch {
    refuse(401, "SEND_FACTOR_REJECTED", "authenticator factor rejected");
  }
  return true;
}

/**
 * Issues and records a token for a taken challenge.
 * @param {import("./app.mjs").Context} context
 * @param {{ challengeId: string, kind: string, binding: Record<string, unknown>, bindingHash: string }} challenge
 * @param {string} subject what the token is for: the payment intent, approval or route binding
 * @param {boolean} requiresTotp
 */
function authorize(context, challenge, subject, requiresTotp) {
  const { state, keys, now } = context;
  const session = /** @type {import("./state.mjs").Session} */ (context.session);
  const bindingExpiry = bindingExpiryMs(challenge.binding);
  let issuedAt = bindingExpiry === null ? null : tokenIssueTime(now, bindingExpiry);
  if (issuedAt === null) refuse(410, "SEND_CHALLENGE_EXPIRED", "authorization challenge is expired");
  if (state.expiredTokens.delete(challenge.kind)) issuedAt = now - TOKEN_LIFETIME_MS - 1000;
  const authorizationId = randomUUID();
  const { token, fields } = issueToken(keys.sendAuthorization.privatePkcs8, {
    authorizationId,
    walletId: session.walletId,
    deviceId: session.deviceId,
    kind: challenge.kind,
    bindingHash: challenge.bindingHash,
    issuedAtUnixMs: issuedAt,
    requiresTotp,
  });
  state.sendAuthorizations.set(authorizationId, {
    authorizationId,
    challengeId: challenge.challengeId,
    walletId: session.walletId,
    deviceId: session.deviceId,
    kind: challenge.kind,
    bindingHash: challenge.bindingHash,
    binding: challenge.binding,
    subject,
    expiresAtUnixMs: fields.expiresAtUnixMs,
    state: "ISSUED",
  });
  return { authorizationId, authorization: token, expiresAt: new Date(fields.expiresAtUnixMs).toISOString(), requiresTotp };
}

const FACTOR = { totpCode, backupCode };

/** @type {import("./app.mjs").Handler} */
function sendAuthorization(context) {
  const body = context.body;
  const kind = isObject(body) ? body.kind : undefined;
  const b =
    kind === "PRIVATE"
      ? checkBody(body, { kind: oneOf(["PRIVATE"]), intent: isObject, challengeId: uuid }, FACTOR)
      : checkBody(body, { kind: oneOf(["NONCUSTODIAL"]), approvalId: uuid, challengeId: uuid }, FACTOR);
  const wallet = walletOfSession(context);
  const challengeKind = b.kind === "PRIVATE" ? "private" : "noncustodial";
  const pending = findChallenge(context.state, { challengeId: b.challengeId, walletId: wallet.walletId, kind: challengeKind });
  if (pending === undefined) refuse(404, "SEND_CHALLENGE_NOT_FOUND", "authorization challenge not found");
  let subject;
  if (b.kind === "PRIVATE") {
    const canonical = intentCanonicalText(b.intent);
    if (canonical === null || b.intent.senderWalletId !== wallet.walletId) refuse(400, "INVALID_REQUEST", "invalid member \"intent\"");
    if (pending.binding.paymentIntentId !== b.intent.paymentIntentId || pending.binding.intentDigest !== sha256Hex(canonical)) {
      refuse(409, "SEND_BINDING_MISMATCH", "the intent does not match the authorization binding");
    }
    subject = b.intent.paymentIntentId;
  } else {
    if (pending.binding.approvalId !== b.approvalId) refuse(409, "SEND_BINDING_MISMATCH", "the approval does not match the authorization binding");
    subject = b.approvalId;
  }
  const requiresTotp = requireFreshFactor(context, b);
  const challenge = takeChallenge(context.state, { challengeId: b.challengeId, walletId: wallet.walletId, kind: challengeKind });
  return authorize(context, challenge, subject, requiresTotp);
}

/** The send authorization of a route binding, previewed under the challenge. @type {import("./app.mjs").Handler} */
function routeAuthorization(context) {
  const b = checkBody(context.body, { binding: isObject, challengeId: uuid }, FACTOR);
  const wallet = walletOfSession(context);
  const pending = findChallenge(context.state, { challengeId: b.challengeId, walletId: wallet.walletId, kind: "balance_route" });
  if (pending === undefined) refuse(404, "SEND_CHALLENGE_NOT_FOUND", "authorization challenge not found");
  if (canonicalJson(pending.binding) !== canonicalJson(b.binding)) refuse(409, "SEND_BINDING_MISMATCH", "the binding differs from its preview");
  const requiresTotp = requireFreshFactor(context, b);
  const challenge = takeChallenge(context.state, { challengeId: b.challengeId, walletId: wallet.walletId, kind: "balance_route" });
  return authorize(context, challenge, String(b.binding.prepareNonce ?? ""), requiresTotp);
}


/**
 * Checks a token presented with a submission and uses it up: signed by this service, issued to
 * this wallet for this kind and subject, unexpired and not used or cancelled.
 * @param {import("./app.mjs").Context} context
 * @param {unknown} text
 * @param {string} kind
 * @param {string} subject
 */
export function consumeAuthorization(context, text, kind, subject) {
  const token = readToken(text);
  const expired = () => refuse(401, "SEND_AUTHORIZATION_EXPIRED", "send authorization is expired");
  if (token === null) refuse(401, "SEND_AUTHORIZATION_INVALID", "send authorization is not valid");
  const { signature, ...fields } = token;
  const publicKey = Buffer.from(context.keys.sendAuthorization.publicHex, "hex");
  if (!verifyEd25519(publicKey, tokenSignedText(fields), signature)) refuse(401, "SEND_AUTHORIZATION_INVALID", "send authorization is not valid");
  const record = context.state.sendAuthorizations.get(token.authorizationId);
  const session = /** @type {import("./state.mjs").Session} */ (context.session);
  if (
    record === undefined ||
    record.walletId !== session.walletId ||
    token.walletId !== session.walletId ||
    record.kind !== kind ||
    token.kind !== kind ||
    record.bindingHash !== token.bindingHash ||
    record.subject !== subject
  ) {
    refuse(403, "SEND_AUTHORIZATION_MISMATCH", "send authorization does not cover this payment");
  }
  if (record.state !== "ISSUED" || token.expiresAtUnixMs <= context.now) expired();
  record.state = "USED";
  return record;
}

/** @type {Array<import("./app.mjs").Route>} */
export const sendTokenRoutes = [
  { method: "POST", path: "/api/bitcoin/send-authorization", auth: "full", handler: sendAuthorization },
  { method: "POST", path: "/api/balance-routing/authorization", auth: "full", handler: routeAuthorization },
];
