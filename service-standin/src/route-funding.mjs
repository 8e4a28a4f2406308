// @ts-check
// The chain-funded legs of balance routes and what follows them: the funding approval that pays
// the service's reserve (one output, no bound), its submission with the route's send
// authorization, the continuation to the reserve withdrawal once the funding confirmed, and the
// re-authorization of a route the wallet resumes with a rebuilt binding.

import { secp256k1 } from "@noble/curves/secp256k1.js";
import * as btc from "@scure/btc-signer";
import { createHash } from "node:crypto";
import { REGTEST } from "./bitcoin-account.mjs";
import { canonicalJson } from "./canonical-json.mjs";
import { checkBody, isObject, refuse, text } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { recordRoute } from "./payment-activity.mjs";
import { isTierId } from "./fee-terms.mjs";
import { approvalsOf, approvePsbt } from "./noncustodial-routes.mjs";
import {
  BEFORE_FUNDING,
  checkOriginalBinding,
  customerPolicy,
  onRouteCancelled,
  ownRoute,
  routeRecord,
  routesOf,
  routeTokenCovers,
  takeRouteFault,
} from "./route-lifecycle-routes.mjs";
import { consumeAuthorization, walletOfSession } from "./send-token-routes.mjs";
import { countSubmission } from "./submission-counter.mjs";

/** The service's reserve on the stand-in's regtest chain: a fixed key's P2WPKH address. */
export const RESERVE_ADDRESS = /** @type {string} */ (
  btc.p2wpkh(secp256k1.getPublicKey(createHash("sha256").update("velmorant-standin-reserve").digest(), true), REGTEST).address
);
/** A policy this close to its expiry is issued afresh by a continuation. */
const POLICY_RENEWAL_MS = 60_000;

/** @param {import("./state.mjs").State} state @param {{ fundingApprovalId: string | null }} route */
function withdrawApproval(state, route) {
  const previous = route.fundingApprovalId === null ? undefined : approvalsOf(state).get(route.fundingApprovalId);
  if (previous !== undefined) previous.cancelled = true;
}

onRouteCancelled(withdrawApproval);

/** The funding approval of a chain-funded route. @type {import("./app.mjs").Handler} */
function bridgePrepare(context) {
  const b = checkBody(context.body, { tierId: isTierId, policyVersion: text(1, 20), jointFundingVersion: (v) => v === 1 });
  const route = ownRoute(context);
  takeRouteFault(context.state, "bridge-prepare");
  if (route.direction === "PRIVATE_TO_MAINNET") refuse(409, "ROUTE_UNSUPPORTED", "this route has no funding leg");
  if (!BEFORE_FUNDING.includes(route.state) || route.signingAttempted) refuse(409, "ROUTE_STATE", `the route is ${route.state}`);
  if (b.policyVersion !== route.authorizationBinding.policyVersion) refuse(409, "SEND_QUOTE_CHANGED", "the fee policy changed");
  // The mainnet contribution when the Private balance pays part, else the amount and its fee.
  const split = route.direction === "MIXED_TO_MAINNET" || BigInt(route.privateContributionSats) > 0n;
  const amount = split ? BigInt(route.mainnetContributionSats) : BigInt(route.amountSats) + BigInt(route.serviceFeeSats);
  const feeLimit = BigInt(route.direction === "MIXED_TO_MAINNET" ? (route.fundingFeeMaxSats ?? "0") : route.minerFeeSats);
  if (amount <= 0n) refuse(409, "ROUTE_STATE", "the route has no mainnet contribution");
  withdrawApproval(context.state, route);
  const approval = approvePsbt(context, { address: RESERVE_ADDRESS, role: "reserve_funding", amount, tierId: b.tierId, feeLimit, routeId: route.id });
  route.fundingApprovalId = approval.approvalId;
  route.approvalState = "ISSUED";
  route.state = "FUNDING_PREPARED";
  route.updatedAt = context.now;
  return approval;
}

/**
 * A funding leg submitted as a client-signed payment: the route's current approval, its send
 * authorization, and the Private contribution still available. Counted per route.
 * @param {import("./app.mjs").Context} context @param {unknown} token @param {string} routeId @param {string} approvalId
 */
export function fundingLegCovered(context, token, routeId, approvalId) {
  countSubmission(context.state, "balanceRouteFunding", routeId);
  const route = routesOf(context.state).get(routeId);
  if (route === undefined || route.walletId !== walletOfSession(context).walletId) refuse(404, "ROUTE_NOT_FOUND", "no such route");
  if (route.fundingApprovalId !== approvalId || route.state !== "FUNDING_PREPARED") refuse(409, "ROUTE_STATE", `the route is ${route.state}`);
  routeTokenCovers(context, token, route);
  if (fundsOf(walletOfSession(context)).privateSats < BigInt(route.privateContributionSats)) {
    refuse(409, "SEND_INSUFFICIENT_FUNDS", "Insufficient private balance for this route.");
  }
}

/**
 * The funding leg was broadcast: the Private contribution is taken and the route waits for confirmation.
 * @param {import("./app.mjs").Context} context @param {string} routeId @param {string} txid
 * @param {bigint} chainDebitSats what the funding transaction spent of the wallet's coins (reserve output and network fee)
 */
export function fundingBroadcast(context, routeId, txid, chainDebitSats) {
  const route = /** @type {import("./route-lifecycle-routes.mjs").Route} */ (routesOf(context.state).get(routeId));
  const wallet = walletOfSession(context);
  fundsOf(wallet).privateSats -= BigInt(route.privateContributionSats);
  route.fundingTxid = txid;
  route.approvalState = "BROADCAST";
  route.state = "FUNDING_BROADCAST";
  route.fundingReads = 0;
  route.updatedAt = context.now;
  recordRoute(wallet, route, BigInt(route.privateContributionSats) + chainDebitSats);
}

/** After a confirmed funding leg: the customer policy of the reserve withdrawal. @type {import("./app.mjs").Handler} */
function continueRoute(context) {
  checkBody(context.body ?? {}, {});
  const route = ownRoute(context);
  takeRouteFault(context.state, "continue");
  if (route.direction !== "MIXED_TO_MAINNET" || route.signingAttempted) refuse(409, "ROUTE_UNSUPPORTED", "this route has no continuation");
  const policyLive = route.authorization !== null && Number(JSON.parse(route.authorization).expiresAt) * 1000 > context.now + POLICY_RENEWAL_MS;
  if (route.state === "RESERVE_WITHDRAWAL_PREPARED" && policyLive) return routeRecord(route);
  if (route.state !== "BRIDGE_CONFIRMED" && route.state !== "RESERVE_WITHDRAWAL_PREPARED") refuse(409, "ROUTE_STATE", `the route is ${route.state}`);
  route.authorization = customerPolicy(context, route);
  route.state = "RESERVE_WITHDRAWAL_PREPARED";
  route.updatedAt = context.now;
  return routeRecord(route);
}

/** A resumed route's new send authorization, for its rebuilt binding. @type {import("./app.mjs").Handler} */
function reauthorize(context) {
  const b = checkBody(context.body, { authorization: text(1, 4096), binding: isObject });
  const route = ownRoute(context);
  takeRouteFault(context.state, "reauthorize");
  if (b.binding.operationId !== route.id) refuse(409, "SEND_BINDING_MISMATCH", "the binding names another route");
  checkOriginalBinding(context, b.binding);
  const grant = consumeAuthorization(context, b.authorization, "balance_route", String(b.binding.prepareNonce));
  if (canonicalJson(grant.binding) !== canonicalJson(b.binding)) refuse(409, "SEND_BINDING_MISMATCH", "the binding differs from its authorization");
  route.authorizationId = grant.authorizationId;
  route.updatedAt = context.now;
  return routeRecord(route);
}

/** @type {Array<import("./app.mjs").Route>} */
export const routeFundingRoutes = [
  { method: "POST", path: "/api/balance-routing/{id}/bridge-prepare", auth: "full", handler: bridgePrepare },
  { method: "POST", path: "/api/balance-routing/{id}/continue", auth: "full", handler: continueRoute },
  { method: "POST", path: "/api/balance-routing/{id}/reauthorize", auth: "full", handler: reauthorize },
];
