// @ts-check
// Send-authorization previews of a direct private transfer and of a client-signed payment: the
// binding the service will sign, with its hash, for the wallet to compare with what it showed.
// Every issued challenge is kept until it is cancelled.

import { createHash, randomUUID } from "node:crypto";
import { bindingHash } from "./canonical-json.mjs";
import { checkBody, isObject, refuse } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { FEE_EXEMPTION_REVISION, GBP_RATE_MINOR_PER_BTC, POLICY_VERSION, TIERS, capSats } from "./fee-terms.mjs";
import { approvalsOf } from "./noncustodial-routes.mjs";
import { cancelAuthorization } from "./send-authorization-records.mjs";
import { serviceFee } from "./route-quotes.mjs";
import { textWithoutControls } from "./transfer-intent.mjs";

const BINDING_LIFETIME_MS = 15 * 60 * 1000;

/**
 * @typedef {{ walletId: string, kind: string, binding: Record<string, unknown>, bindingHash: string, cancelled: boolean }} IssuedChallenge
 */

/** @type {WeakMap<object, Map<string, IssuedChallenge>>} */
const challenges = new WeakMap();
/** One binding member to alter in the next answer, per stand-in. @type {WeakMap<object, { field: string, value: unknown }>} */
const alterations = new WeakMap();

/** @param {import("./state.mjs").State} state */
export function challengesOf(state) {
  let own = challenges.get(state);
  if (own === undefined) {
    own = new Map();
    challenges.set(state, own);
  }
  return own;
}

/** Makes the next answered binding carry `value` under `field`. @param {object} state @param {string} field @param {unknown} value */
export function alterNextBinding(state, field, value) {
  alterations.set(state, { field, value });
}

/**
 * Applies a pending alteration, keeps the challenge and answers it.
 * @param {import("./state.mjs").State} state @param {string} walletId @param {string} kind @param {Record<string, unknown>} binding
 */
export function issueChallenge(state, walletId, kind, binding) {
  const answered = { ...binding };
  const alteration = alterations.get(state);
  if (alteration !== undefined) {
    alterations.delete(state);
    answered[alteration.field] = alteration.value;
  }
  const challengeId = randomUUID();
  const hash = bindingHash(answered);
  challengesOf(state).set(challengeId, { walletId, kind, binding: answered, bindingHash: hash, cancelled: false });
  return { challengeId, binding: answered, bindingHash: hash };
}

/** @param {import("./app.mjs").Context} context */
function walletOf({ state, session }) {
  return /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId));
}

const POSITIVE = /^[1-9][0-9]*$/;
const NON_NEGATIVE = /^(?:0|[1-9][0-9]*)$/;
const str = textWithoutControls;
/** @param {unknown} v @param {number} max */
const bytesUpTo = (v, max) => textWithoutControls(v) && Buffer.byteLength(/** @type {string} */ (v), "utf8") >= 1 && Buffer.byteLength(/** @type {string} */ (v), "utf8") <= max;

/**
 * The canonical lines of a private transfer intent: the text the wallet's transaction key signs.
 * @param {Record<string, any>} intent
 */
export function intentCanonicalText(intent) {
  const lines = [
    `protocol=${intent.protocolVersion}`,
    `network=${intent.network}`,
    `sender=${intent.senderWalletId}`,
    `recipient=${intent.recipient}`,
    `amount_sats=${intent.amountSats}`,
    `fee_bps=${intent.feeBps}`,
  ];
  if (intent.feeExemptionRevision !== undefined && intent.feeExemptionRevision !== null) {
    lines.push(`fee_exemption_revision=${intent.feeExemptionRevision}`, `fee_exempt=${intent.feeExempt}`);
  }
  lines.push(
    `service_fee_sats=${intent.serviceFeeSats}`,
    `fee_rate_gbp_minor_per_btc=${intent.feeRateGbpMinorPerBtc}`,
    `tier_id=${intent.tierId}`,
    `completion_delay_seconds=${intent.completionDelaySeconds}`,
    `timing_text=${intent.timingText}`,
    `internal_fee_enabled=${intent.internalFeeEnabled}`,
    `fee_policy_version=${intent.feePolicyVersion}`,
    `payment_intent=${intent.paymentIntentId}`,
    `nonce=${intent.nonce}`,
    `issued_at=${intent.issuedAt}`,
    `expires_at=${intent.expiresAt}`,
  );
  return lines.join("\n");
}

const INTENT_MEMBERS = {
  protocolVersion: (/** @type {unknown} */ v) => v === 1,
  network: (/** @type {unknown} */ v) => v === "velmorant-test",
  senderWalletId: str,
  recipient: (/** @type {unknown} */ v) => typeof v === "string" && /^velmo1[02-9ac-hj-np-z]{30,90}$/.test(v),
  amountSats: (/** @type {unknown} */ v) => typeof v === "string" && POSITIVE.test(v),
  feeBps: (/** @type {unknown} */ v) => Number.isInteger(v) && /** @type {number} */ (v) >= 0 && /** @type {number} */ (v) <= 10_000,
  serviceFeeSats: (/** @type {unknown} */ v) => typeof v === "string" && NON_NEGATIVE.test(v),
  feeRateGbpMinorPerBtc: (/** @type {unknown} */ v) => typeof v === "string" && POSITIVE.test(v),
  tierId: (/** @type {unknown} */ v) => bytesUpTo(v, 120),
  completionDelaySeconds: (/** @type {unknown} */ v) => Number.isInteger(v) && /** @type {number} */ (v) >= 0 && /** @type {number} */ (v) <= 2_592_000,
  timingText: (/** @type {unknown} */ v) => bytesUpTo(v, 120),
  internalFeeEnabled: (/** @type {unknown} */ v) => typeof v === "boolean",
  feePolicyVersion: (/** @type {unknown} */ v) => typeof v === "string" && POSITIVE.test(v),
  paymentIntentId: str,
  nonce: str,
  issuedAt: str,
  expiresAt: str,
};

/** The binding of a direct private transfer, from an intent that matches the published terms. @param {import("./app.mjs").Context} context */
function privatePreview(context) {
  const b = checkBody(context.body, { kind: (v) => v === "PRIVATE", intent: isObject, feePolicyVersion: (v) => v === POLICY_VERSION });
  const intent = checkBody(b.intent, INTENT_MEMBERS, {
    feeExemptionRevision: (v) => typeof v === "string" && POSITIVE.test(v),
    feeExempt: (v) => typeof v === "boolean",
  });
  const wallet = walletOf(context);
  if (intent.senderWalletId !== wallet.walletId) refuse(403, "WALLET_UNAVAILABLE", "the intent names another wallet");
  if ((intent.feeExemptionRevision === undefined) !== (intent.feeExempt === undefined)) {
    refuse(400, "INVALID_REQUEST", "the fee exemption needs its revision and its flag");
  }
  const tier = TIERS.find((candidate) => candidate.id === intent.tierId);
  if (tier === undefined || tier.feeBps !== intent.feeBps || tier.completionDelaySeconds !== intent.completionDelaySeconds) {
    refuse(409, "SEND_QUOTE_CHANGED", "the tier's terms changed");
  }
  const amount = BigInt(intent.amountSats);
  const fee = serviceFee(amount, tier.feeBps, capSats());
  if (
    intent.serviceFeeSats !== fee.toString() ||
    intent.feePolicyVersion !== POLICY_VERSION ||
    intent.feeRateGbpMinorPerBtc !== GBP_RATE_MINOR_PER_BTC.toString() ||
    (intent.feeExemptionRevision !== undefined && intent.feeExemptionRevision !== FEE_EXEMPTION_REVISION)
  ) {
    refuse(409, "SEND_QUOTE_CHANGED", "the fee quote changed");
  }
  if (fundsOf(wallet).privateSats < amount + fee) refuse(409, "SEND_INSUFFICIENT_FUNDS", "Insufficient private balance for this transfer and its fee.");
  /** @type {Record<string, unknown>} */
  const binding = {
    kind: "private",
    walletId: wallet.walletId,
    network: intent.network,
    recipient: intent.recipient,
    amountSats: intent.amountSats,
    feeBps: intent.feeBps,
    serviceFeeSats: intent.serviceFeeSats,
    networkFeeSats: "0",
    totalDebitSats: (amount + fee).toString(),
    feeExemptionRevision: intent.feeExemptionRevision ?? null,
    feeExempt: intent.feeExempt ?? null,
    tierId: intent.tierId,
    completionDelaySeconds: intent.completionDelaySeconds,
    timingText: intent.timingText,
    internalFeeEnabled: intent.internalFeeEnabled,
    policyVersion: intent.feePolicyVersion,
    paymentIntentId: intent.paymentIntentId,
    nonce: intent.nonce,
    issuedAt: intent.issuedAt,
    intentDigest: createHash("sha256").update(intentCanonicalText(intent), "utf8").digest("hex"),
    expiresAt: new Date(context.now + BINDING_LIFETIME_MS).toISOString(),
  };
  return issueChallenge(context.state, wallet.walletId, "PRIVATE", binding);
}

/** The binding of a client-signed payment: the approved transaction's economics. @param {import("./app.mjs").Context} context */
function noncustodialPreview(context) {
  const b = checkBody(context.body, {
    kind: (v) => v === "NONCUSTODIAL",
    approvalId: (v) => typeof v === "string" && v.length > 0,
    feePolicyVersion: (v) => typeof v === "string" && POSITIVE.test(v),
  });
  const wallet = walletOf(context);
  const approval = approvalsOf(context.state).get(b.approvalId);
  if (approval === undefined || approval.walletId !== wallet.walletId || approval.routeId !== undefined) refuse(404, "APPROVAL_NOT_FOUND", "no such approval");
  if (approval.cancelled) refuse(409, "APPROVAL_CANCELLED", "the approval was cancelled");
  const payload = approval.payload;
  if (payload.expiresAt * 1000 <= context.now) refuse(409, "APPROVAL_EXPIRED", "the approval expired");
  if (String(payload.policyVersion) !== b.feePolicyVersion) refuse(409, "SEND_QUOTE_CHANGED", "the fee policy changed");
  const recipient = payload.outputs.find((/** @type {{ role: string }} */ output) => output.role === "recipient");
  /** @type {Record<string, unknown>} */
  const binding = {
    kind: "noncustodial",
    walletId: wallet.walletId,
    network: payload.network,
    approvalId: payload.approvalId,
    psbtSha256: payload.psbtSha256,
    recipient: recipient.address,
    amountSats: String(recipient.amountSats),
    totalDebitSats: String(payload.totalDebitSats),
    serviceFeeSats: String(payload.serviceFeeSats),
    networkFeeSats: String(payload.minerFeeSats),
    policyVersion: payload.policyVersion,
    maximum: payload.maximum,
    outputs: payload.outputs,
    change: payload.change ?? null,
    expiresAt: new Date(Math.min(context.now + BINDING_LIFETIME_MS, payload.expiresAt * 1000)).toISOString(),
  };
  return issueChallenge(context.state, wallet.walletId, "NONCUSTODIAL", binding);
}

/** The previews of the two kinds this module answers. @param {import("./app.mjs").Context} context */
export function otherKindPreview(context) {
  const kind = isObject(context.body) ? context.body.kind : undefined;
  if (kind === "PRIVATE") return privatePreview(context);
  if (kind === "NONCUSTODIAL") return noncustodialPreview(context);
  refuse(400, "INVALID_REQUEST", "invalid member \"kind\"");
}

/** @type {import("./app.mjs").Handler} */
function cancel(context) {
  checkBody(context.body ?? {}, {});
  const id = context.params?.id ?? "";
  const walletId = walletOf(context).walletId;
  const challenge = challengesOf(context.state).get(id);
  // The id of a preview's challenge, or of the authorization issued for it.
  if (challenge === undefined || challenge.walletId !== walletId) {
    if (!cancelAuthorization(context.state, walletId, id)) refuse(404, "AUTHORIZATION_NOT_FOUND", "no such authorization");
    return { id, state: "CANCELLED" };
  }
  challenge.cancelled = true;
  return { id: context.params?.id, state: "CANCELLED" };
}

/** @type {Array<import("./app.mjs").Route>} */
export const sendAuthorizationRoutes = [
  { method: "POST", path: "/api/bitcoin/send-authorization/{id}/cancel", auth: "full", handler: cancel },
];
