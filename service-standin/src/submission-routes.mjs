// @ts-check
// Signed payments: private transfers (the intent's signature over its canonical text, checked
// with the wallet's registered transaction key, and the send authorization), their status, the
// presentation record of any payment, and the controls tests use to move payments along.

import { checkBody, isObject, oneOf, refuse, text, uuid } from "./checks.mjs";
import { countSubmission } from "./submission-counter.mjs";
import { sha256Hex, verifyEd25519 } from "./crypto.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { dropNextAnswer } from "./dropped-answers.mjs";
import { recordPrivateTransfer } from "./payment-activity.mjs";
import { presentationRecord } from "./presentation.mjs";
import { consumeAuthorization, sendTokenRoutes, walletOfSession } from "./send-token-routes.mjs";
import { approvalFacts, noncustodialSubmissionControlRoutes, noncustodialSubmissionRoutes } from "./noncustodial-submission.mjs";
import { routeFacts, routeLifecycleControlRoutes, routeLifecycleRoutes } from "./route-lifecycle-routes.mjs";
import { intentCanonicalText } from "./transfer-intent.mjs";

const PRIVATE_STATES = ["queued", "completed", "reversed", "failed"];


/** @param {import("./state.mjs").PrivateTransfer} t */
function transferStatus(t) {
  return {
    paymentIntentId: t.paymentIntentId,
    walletId: t.walletId,
    status: t.status,
    recipient: t.recipient,
    amountSats: t.amountSats,
    serviceFeeSats: t.serviceFeeSats,
    createdAt: new Date(t.createdAt).toISOString(),
    updatedAt: new Date(t.updatedAt).toISOString(),
  };
}

/** @type {import("./app.mjs").Handler} */
function submitTransfer(context) {
  const { state, now } = context;
  const body = isObject(context.body) ? context.body : {};
  countSubmission(state, "private", isObject(body.intent) ? body.intent.paymentIntentId : undefined);
  const b = checkBody(context.body, { intent: isObject, signature: text(1, 200), authorization: text(1, 4096) });
  const wallet = walletOfSession(context);
  const intent = b.intent;
  const existing = typeof intent.paymentIntentId === "string" ? state.transfers.get(intent.paymentIntentId) : undefined;
  if (existing !== undefined) {
    // The same payment again (a retry after a lost answer): its record, never a second debit.
    if (existing.walletId !== wallet.walletId) refuse(409, "PAYMENT_ID_IN_USE", "the payment intent id belongs to another payment");
    return transferStatus(existing);
  }
  const canonical = intentCanonicalText(intent);
  if (canonical === null || !uuid(intent.paymentIntentId) || intent.senderWalletId !== wallet.walletId) {
    refuse(400, "INVALID_REQUEST", "invalid member \"intent\"");
  }
  if (!verifyEd25519(wallet.transactionKey, canonical, b.signature)) refuse(401, "SIGNATURE_INVALID", "the transfer signature does not verify");
  if (!(Date.parse(intent.expiresAt) > now)) refuse(410, "INTENT_EXPIRED", "the transfer intent is expired");
  const authorization = consumeAuthorization(context, b.authorization, "private", intent.paymentIntentId);
  const binding = authorization.binding;
  if (
    binding.intentDigest !== sha256Hex(canonical) ||
    binding.recipient !== intent.recipient ||
    binding.amountSats !== intent.amountSats ||
    binding.serviceFeeSats !== intent.serviceFeeSats
  ) {
    refuse(409, "SEND_BINDING_MISMATCH", "the intent does not match the authorization binding");
  }
  const amount = BigInt(intent.amountSats);
  const fee = BigInt(intent.serviceFeeSats);
  const funds = fundsOf(wallet);
  if (funds.privateSats < amount + fee) refuse(409, "SEND_INSUFFICIENT_FUNDS", "Insufficient private balance for this transfer and its fee.");
  funds.privateSats -= amount + fee;
  const recipient = [...state.wallets.values()].find((candidate) => candidate.address === intent.recipient);
  if (recipient !== undefined) fundsOf(recipient).privateSats += amount;
  /** @type {import("./state.mjs").PrivateTransfer} */
  const transfer = {
    paymentIntentId: intent.paymentIntentId,
    walletId: wallet.walletId,
    recipient: intent.recipient,
    amountSats: intent.amountSats,
    serviceFeeSats: intent.serviceFeeSats,
    status: "queued",
    createdAt: now,
    updatedAt: now,
  };
  state.transfers.set(transfer.paymentIntentId, transfer);
  recordPrivateTransfer(state, wallet, transfer);
  return transferStatus(transfer);
}

/** @type {import("./app.mjs").Handler} */
function transferStatusRead(context) {
  const id = context.params?.id ?? "";
  const transfer = context.state.transfers.get(id);
  if (transfer === undefined || transfer.walletId !== walletOfSession(context).walletId) return { paymentIntentId: id, status: "not_found" };
  return transferStatus(transfer);
}

/**
 * The facts a presentation record is computed from, per kind; undefined when unknown.
 * @param {import("./state.mjs").State} state
 * @param {string} kind
 * @param {string} id
 */
function paymentFacts(state, kind, id) {
  if (kind === "private") {
    const t = state.transfers.get(id);
    if (t === undefined) return undefined;
    // Presented in the service's upper-case state words.
    const word = t.status.toUpperCase();
    return { walletId: t.walletId, state: word, direction: "PRIVATE_TO_PRIVATE", createdAt: t.createdAt, completed: word === "COMPLETED" };
  }
  if (kind === "balanceRoute") return routeFacts(state, id);
  if (kind === "bitcoinClient") return approvalFacts(state, id);
  return undefined;
}

/** @type {import("./app.mjs").Handler} */
function presentation(context) {
  const kind = context.params?.kind ?? "";
  const id = context.params?.id ?? "";
  const facts = paymentFacts(context.state, kind, id);
  if (facts === undefined || facts.walletId !== walletOfSession(context).walletId) refuse(404, "PAYMENT_NOT_FOUND", "payment not found");
  return presentationRecord({ ...facts, kind, operationId: id }, context.now);
}

/** @type {import("./app.mjs").Handler} */
function setTransferStatus({ state, body, now }) {
  const b = checkBody(body, { paymentIntentId: uuid, status: oneOf(PRIVATE_STATES) });
  const transfer = state.transfers.get(b.paymentIntentId);
  if (transfer === undefined) refuse(404, "PAYMENT_NOT_FOUND", "payment not found");
  transfer.status = b.status;
  transfer.updatedAt = now;
  return transferStatus(transfer);
}

/** @type {import("./app.mjs").Handler} */
function expireNextToken({ state, body }) {
  const b = checkBody(body, { kind: oneOf(["private", "noncustodial", "balance_route"]) });
  state.expiredTokens.add(b.kind);
  return { kind: b.kind };
}

/** @type {import("./app.mjs").Handler} */
function dropNext({ state, body }) {
  const b = checkBody(body, { method: oneOf(["GET", "POST"]), path: text(1, 200) });
  dropNextAnswer(state, b.method, b.path);
  return { method: b.method, path: b.path };
}

/** @type {import("./app.mjs").Handler} */
function submissions({ state }) {
  return { submissions: Object.fromEntries(state.submissions) };
}

/** @type {Array<import("./app.mjs").Route>} */
export const submissionRoutes = [
  ...sendTokenRoutes,
  ...routeLifecycleRoutes,
  ...noncustodialSubmissionRoutes,
  { method: "POST", path: "/api/transfers", auth: "full", handler: submitTransfer },
  { method: "GET", path: "/api/transfers/{id}/status", auth: "full", handler: transferStatusRead },
  { method: "GET", path: "/api/payments/presentation/{kind}/{id}", auth: "full", handler: presentation },
];

/** @type {Array<import("./app.mjs").Route>} */
export const submissionControlRoutes = [
  { method: "POST", path: "/standin/control/transfer-status", auth: "control", handler: setTransferStatus },
  { method: "POST", path: "/standin/control/expire-next-token", auth: "control", handler: expireNextToken },
  { method: "POST", path: "/standin/control/drop-next-answer", auth: "control", handler: dropNext },
  { method: "GET", path: "/standin/control/submissions", auth: "control", handler: submissions },
  ...routeLifecycleControlRoutes,
  ...noncustodialSubmissionControlRoutes,
];
