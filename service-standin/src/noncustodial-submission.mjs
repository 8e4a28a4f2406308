// @ts-check
// Client-signed payments after signing: the wallet's signed PSBT is checked input by input against
// the keys the approval named (same unsigned transaction, a valid signature for every input),
// finalized and "broadcast" with its real transaction id; the approvals list and detail follow it.

import { secp256k1 } from "@noble/curves/secp256k1.js";
import * as btc from "@scure/btc-signer";
import { checkBody, isObject, oneOf, refuse, text, uuid } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { recordClientPayment } from "./payment-activity.mjs";
import { approvalsOf } from "./noncustodial-routes.mjs";
import { consumeAuthorization, walletOfSession } from "./send-token-routes.mjs";
import { countSubmission } from "./submission-counter.mjs";
import { fundingBroadcast, fundingLegCovered } from "./route-funding.mjs";

/**
 * @typedef {{ state: string, txid: string | null, rawHex: string | null, createdAt: number, updatedAt: number }} ApprovalProgress
 */

/** @type {WeakMap<object, Map<string, ApprovalProgress>>} */
const progress = new WeakMap();

/** @param {import("./state.mjs").State} state */
export function progressOf(state) {
  let own = progress.get(state);
  if (own === undefined) {
    own = new Map();
    progress.set(state, own);
  }
  return own;
}

/** @param {string} base64 */
function readPsbt(base64) {
  try {
    return btc.Transaction.fromPSBT(Buffer.from(base64, "base64"));
  } catch {
    refuse(400, "INVALID_PSBT", "the PSBT could not be read");
  }
}

/**
 * Every input of the signed transaction carries a valid SIGHASH_ALL signature by the key the
 * approved PSBT derived for it; the unsigned transaction is the approved one.
 * @param {btc.Transaction} approved
 * @param {btc.Transaction} signed
 */
function checkSignatures(approved, signed) {
  if (signed.inputsLength !== approved.inputsLength || signed.outputsLength !== approved.outputsLength || signed.id !== approved.id) {
    refuse(409, "SEND_PSBT_MISMATCH", "the signed transaction is not the approved one");
  }
  for (let i = 0; i < approved.inputsLength; i += 1) {
    const want = approved.getInput(i);
    const got = signed.getInput(i);
    const publicKey = want.bip32Derivation?.[0]?.[0];
    const utxo = want.witnessUtxo;
    const partial = got.partialSig?.find(([key]) => publicKey !== undefined && Buffer.from(key).equals(Buffer.from(publicKey)));
    if (publicKey === undefined || utxo === undefined || partial === undefined) refuse(409, "SEND_SIGNATURE_MISSING", `input ${i} is not signed by the wallet's key`);
    const signature = partial[1];
    if (signature[signature.length - 1] !== btc.SigHash.ALL) refuse(409, "SEND_SIGNATURE_INVALID", `input ${i} is not signed for the whole transaction`);
    const hash = signed.preimageWitnessV0(i, btc.p2pkh(publicKey).script, btc.SigHash.ALL, utxo.amount);
    let valid = false;
    try {
      valid = secp256k1.verify(signature.subarray(0, -1), hash, publicKey, { prehash: false, format: "der", lowS: true });
    } catch {
      valid = false;
    }
    if (!valid) refuse(409, "SEND_SIGNATURE_INVALID", `input ${i} has an invalid signature`);
  }
}

/** @type {import("./app.mjs").Handler} */
function submit(context) {
  const body = isObject(context.body) ? context.body : {};
  countSubmission(context.state, "bitcoinClient", body.approvalId);
  const b = checkBody(context.body, { approvalId: uuid, psbt: text(1, 60_000), envelope: isObject, authorization: text(1, 4096) });
  const wallet = walletOfSession(context);
  const approval = approvalsOf(context.state).get(b.approvalId);
  if (approval === undefined || approval.walletId !== wallet.walletId) refuse(404, "APPROVAL_NOT_FOUND", "no such approval");
  const done = progressOf(context.state).get(b.approvalId);
  if (done !== undefined && done.txid !== null) {
    // The same payment again (a retry after a lost answer): its record, never a second spend.
    return { approvalId: b.approvalId, state: done.state, txid: done.txid };
  }
  if (approval.cancelled) refuse(409, "APPROVAL_CANCELLED", "the approval was cancelled");
  if (approval.payload.expiresAt * 1000 <= context.now) refuse(409, "APPROVAL_EXPIRED", "the approval expired");
  const envelope = /** @type {Record<string, unknown>} */ (b.envelope);
  if (envelope.payloadBase64 !== Buffer.from(JSON.stringify(approval.payload), "utf8").toString("base64")) {
    refuse(409, "APPROVAL_MISMATCH", "the envelope is not the approval's");
  }
  const routeId = approval.routeId;
  if (routeId === undefined) consumeAuthorization(context, b.authorization, "noncustodial", b.approvalId);
  else fundingLegCovered(context, b.authorization, routeId, b.approvalId);
  const signed = readPsbt(b.psbt);
  checkSignatures(readPsbt(approval.psbt), signed);
  signed.finalize();
  const txid = signed.id;
  const now = context.now;
  const step = { state: "BROADCAST", txid, rawHex: signed.hex, createdAt: now, updatedAt: now };
  progressOf(context.state).set(b.approvalId, step);
  const funds = fundsOf(wallet);
  funds.confirmedSats -= BigInt(approval.payload.totalDebitSats);
  // A route's funding leg is recorded as part of its route.
  if (routeId !== undefined) fundingBroadcast(context, routeId, txid, BigInt(approval.payload.totalDebitSats));
  else recordClientPayment(wallet, b.approvalId, approval.payload, step);
  return { approvalId: b.approvalId, state: "BROADCAST", txid };
}

/**
 * @param {import("./app.mjs").Context} context
 * @param {string} approvalId
 * @param {{ walletId: string, payload: Record<string, any>, cancelled: boolean }} approval
 */
function describe(context, approvalId, approval) {
  const payload = approval.payload;
  const step = progressOf(context.state).get(approvalId);
  const expired = payload.expiresAt * 1000 <= context.now;
  const state = step?.state ?? (approval.cancelled ? "CANCELLED" : expired ? "EXPIRED" : "ISSUED");
  const recipient = payload.outputs.find((/** @type {{ role: string }} */ output) => output.role === "recipient");
  const created = new Date((payload.expiresAt - 600) * 1000).toISOString();
  return {
    approvalId,
    walletId: approval.walletId,
    network: payload.network,
    recipient: recipient?.address,
    recipientAmountSats: String(recipient?.amountSats ?? 0),
    serviceFeeSats: String(payload.serviceFeeSats),
    minerFeeSats: String(payload.minerFeeSats),
    totalDebitSats: String(payload.totalDebitSats),
    changeSats: String(payload.change?.amountSats ?? 0),
    txid: step?.txid ?? null,
    state,
    status: state === "BROADCAST" ? "broadcast" : state === "CONFIRMED" ? "completed" : state === "EXPIRED" ? "expired" : "pending",
    createdAt: created,
    updatedAt: step === undefined ? created : new Date(step.updatedAt).toISOString(),
    expiresAt: new Date(payload.expiresAt * 1000).toISOString(),
  };
}

/** @type {import("./app.mjs").Handler} */
function list(context) {
  const wallet = walletOfSession(context);
  return [...approvalsOf(context.state)]
    // A route's funding leg is part of that route, not a payment of its own.
    .filter(([, approval]) => approval.walletId === wallet.walletId && approval.routeId === undefined)
    .map(([id, approval]) => describe(context, id, approval))
    .reverse();
}

/** @type {import("./app.mjs").Handler} */
function detail(context) {
  const id = context.params?.id ?? "";
  const approval = approvalsOf(context.state).get(id);
  if (approval === undefined || approval.walletId !== walletOfSession(context).walletId) refuse(404, "APPROVAL_NOT_FOUND", "no such approval");
  return describe(context, id, approval);
}

/** Moves a broadcast approval on (BROADCAST → CONFIRMED, or to CONFLICTED). @type {import("./app.mjs").Handler} */
function advance({ state, body, now }) {
  const b = checkBody(body, { approvalId: uuid, state: oneOf(["CONFIRMED", "CONFLICTED", "BROADCASTING"]) });
  const step = progressOf(state).get(b.approvalId);
  if (step === undefined) refuse(404, "APPROVAL_NOT_FOUND", "the approval was not submitted");
  step.state = b.state;
  step.updatedAt = now;
  return { approvalId: b.approvalId, state: step.state, txid: step.txid };
}

/** The facts of a submitted approval for its presentation record. @param {import("./state.mjs").State} state @param {string} id */
export function approvalFacts(state, id) {
  const approval = approvalsOf(state).get(id);
  const step = progressOf(state).get(id);
  if (approval === undefined) return undefined;
  const word = step?.state ?? "ISSUED";
  return { walletId: approval.walletId, state: word, direction: "MAINNET_TO_MAINNET", createdAt: step?.createdAt ?? (approval.payload.expiresAt - 600) * 1000, completed: word === "CONFIRMED" };
}

/** @type {Array<import("./app.mjs").Route>} */
export const noncustodialSubmissionRoutes = [
  { method: "POST", path: "/api/bitcoin/noncustodial/submit", auth: "full", handler: submit },
  { method: "GET", path: "/api/bitcoin/noncustodial/approvals", auth: "full", handler: list },
  { method: "GET", path: "/api/bitcoin/noncustodial/approvals/{id}", auth: "full", handler: detail },
];

/** @type {Array<import("./app.mjs").Route>} */
export const noncustodialSubmissionControlRoutes = [
  { method: "POST", path: "/standin/control/approval-state", auth: "control", handler: advance },
];
