// @ts-check
// Control switches that put a payment in a wallet's records as if an earlier copy of the page had
// made it: a balance route in a given state, a client-signed approval already broadcast, and the
// ageing of either (its creation moved into the past) for the three-hour rule of the send screen.

import { randomBytes, randomUUID } from "node:crypto";
import { checkBody, oneOf, refuse, uuid } from "./checks.mjs";
import { approvalsOf } from "./noncustodial-routes.mjs";
import { progressOf } from "./noncustodial-submission.mjs";
import { routesOf } from "./route-lifecycle-routes.mjs";

const BITCOIN = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const ROUTE_STATES = ["AUTHORIZED", "RESERVED", "RESERVE_WITHDRAWAL_PREPARED", "RESERVE_WITHDRAWAL_BROADCAST"];
const sats = (/** @type {unknown} */ v) => typeof v === "string" && /^[1-9][0-9]{0,15}$/.test(v);

/** @param {import("./state.mjs").State} state @param {string} walletId */
function knownWallet(state, walletId) {
  if (!state.wallets.has(walletId)) refuse(404, "WALLET_NOT_FOUND", "unknown wallet");
}

/** A Private-funded route to a Bitcoin address: 50,000 sats, 500 service fee, 1,200 network fee. @type {import("./app.mjs").Handler} */
function seedRoute({ state, body, now }) {
  const b = checkBody(body, { walletId: uuid, state: oneOf(ROUTE_STATES) });
  knownWallet(state, b.walletId);
  const id = randomUUID();
  const broadcast = b.state === "RESERVE_WITHDRAWAL_BROADCAST";
  routesOf(state).set(id, {
    id, walletId: b.walletId, idempotencyKey: randomUUID(), authorizationId: randomUUID(), direction: "PRIVATE_TO_MAINNET",
    network: "regtest", destination: BITCOIN, amountSats: "50000", serviceFeeSats: "500", minerFeeSats: "1200", totalDebitSats: "51700",
    privateContributionSats: "51700", mainnetContributionSats: "0", state: b.state, authorization: "",
    authorizationBinding: /** @type {any} */ (undefined), signingAttempted: broadcast,
    fundingFeeMaxSats: null, fundingApprovalId: null, approvalState: null, fundingTxid: null, fundingReads: 0,
    reserveWithdrawalTxid: broadcast ? randomBytes(32).toString("hex") : null, createdAt: now, updatedAt: now,
  });
  return { id, state: b.state };
}

/** A client-signed payment of 40,000 sats (700 network fee) already broadcast. @type {import("./app.mjs").Handler} */
function seedApproval({ state, body, now }) {
  const b = checkBody(body, { walletId: uuid }, { recipientAmountSats: sats });
  knownWallet(state, b.walletId);
  const approvalId = randomUUID();
  const amount = BigInt(b.recipientAmountSats ?? "40000");
  const payload = {
    network: "regtest", outputs: [{ role: "recipient", address: BITCOIN, amountSats: Number(amount) }], serviceFeeSats: 0, minerFeeSats: 700,
    totalDebitSats: Number(amount + 700n), change: { amountSats: 0 }, expiresAt: Math.floor(now / 1000) + 600,
  };
  approvalsOf(state).set(approvalId, { walletId: b.walletId, payload, psbt: "", cancelled: false });
  progressOf(state).set(approvalId, { state: "BROADCAST", txid: randomBytes(32).toString("hex"), rawHex: null, createdAt: now, updatedAt: now });
  return { approvalId };
}

/** Moves a seeded or submitted payment's creation `ageMs` into the past. @type {import("./app.mjs").Handler} */
function agePayment({ state, body }) {
  const b = checkBody(body, { kind: oneOf(["balanceRoute", "bitcoinClient"]), id: uuid, ageMs: (v) => Number.isSafeInteger(v) && Number(v) > 0 });
  const ageMs = Number(b.ageMs);
  if (b.kind === "balanceRoute") {
    const route = routesOf(state).get(b.id);
    if (route === undefined) refuse(404, "ROUTE_NOT_FOUND", "no such route");
    route.createdAt -= ageMs;
    return { id: b.id, createdAt: new Date(route.createdAt).toISOString() };
  }
  const step = progressOf(state).get(b.id);
  if (step === undefined) refuse(404, "APPROVAL_NOT_FOUND", "the approval was not submitted");
  step.createdAt -= ageMs;
  return { id: b.id, createdAt: new Date(step.createdAt).toISOString() };
}

/** @type {Array<import("./app.mjs").Route>} */
export const paymentSeedControlRoutes = [
  { method: "POST", path: "/standin/control/seed-route", auth: "control", handler: seedRoute },
  { method: "POST", path: "/standin/control/seed-approval", auth: "control", handler: seedApproval },
  { method: "POST", path: "/standin/control/age-payment", auth: "control", handler: agePayment },
];
