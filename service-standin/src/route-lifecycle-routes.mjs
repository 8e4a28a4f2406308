// @ts-check
// Balance routes after their binding was authorized: the route created under the service's send
// authorization, the customer policy the wallet's device key signs for the reserve withdrawal,
// the submission that checks that signature, reads, the wallet's active route, cancellation,
// and a control that moves a route on. The funding leg of chain-funded routes, their
// continuation and re-authorization are in route-funding.mjs.

import { randomBytes, randomUUID } from "node:crypto";
import { canonicalJson } from "./canonical-json.mjs";
import { checkBody, isObject, refuse, text, uuid, oneOf } from "./checks.mjs";
import { sha256Hex, verifyEd25519 } from "./crypto.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { recordRoute, recordRouteCredit } from "./payment-activity.mjs";
import { readToken, tokenSignedText } from "./send-authorization-token.mjs";
import { consumeAuthorization, walletOfSession } from "./send-token-routes.mjs";
import { countSubmission } from "./submission-counter.mjs";

const POLICY_LIFETIME_SECONDS = 600;
const FINAL = ["COMPLETED", "CANCELLED", "FAILED", "FROZEN"];
const ROUTE_STATES = [
  "CREATED", "AUTHORIZED", "RESERVED", "FUNDING_PREPARING", "FUNDING_PREPARED", "FUNDING_SIGNED", "FUNDING_BROADCAST",
  "FUNDING_CONFIRMING", "BRIDGE_CONFIRMED", "PRIVATE_CREDITED", "PRIVATE_TRANSFER_SUBMITTED", "RESERVE_WITHDRAWAL_PREPARED",
  "RESERVE_WITHDRAWAL_SIGNED", "RESERVE_WITHDRAWAL_BROADCAST", "COMPLETED", "FAILED", "CANCELLED", "FROZEN",
];
/** States before the wallet signed the funding leg: nothing has left the wallet yet. */
export const BEFORE_FUNDING = ["CREATED", "AUTHORIZED", "RESERVED", "FUNDING_PREPARING", "FUNDING_PREPARED"];
const DIRECTIONS = ["PRIVATE_TO_MAINNET", "MIXED_TO_MAINNET", "MAINNET_TO_PRIVATE"];
const POLICY_NETWORKS = /** @type {Record<string, string>} */ ({ mainnet: "bitcoin", signet: "signet", regtest: "regtest" });

/**
 * @typedef {{ id: string, walletId: string, idempotencyKey: string, authorizationId: string, direction: string,
 *   network: string, destination: string, amountSats: string, serviceFeeSats: string, minerFeeSats: string,
 *   totalDebitSats: string, privateContributionSats: string, mainnetContributionSats: string, fundingFeeMaxSats: string | null,
 *   state: string, authorization: string | null, authorizationBinding: Record<string, unknown>, signingAttempted: boolean,
 *   fundingApprovalId: string | null, approvalState: string | null, fundingTxid: string | null, fundingReads: number,
 *   reserveWithdrawalTxid: string | null, createdAt: number, updatedAt: number }} Route
 */

/** @type {WeakMap<object, Map<string, Route>>} */
const routes = new WeakMap();
/** Route operations the control makes fail once, per stand-in. @type {WeakMap<object, Set<string>>} */
const faults = new WeakMap();
const FAULT_OPERATIONS = ["bridge-prepare", "cancel", "continue", "reauthorize"];

/** Fails (503) when the control asked the next `operation` to fail. @param {import("./state.mjs").State} state @param {string} operation */
export function takeRouteFault(state, operation) {
  if (faults.get(state)?.delete(operation) === true) refuse(503, "ROUTE_SERVICE_UNAVAILABLE", "the route service is unavailable");
}
/** After how many reads a broadcast funding leg confirms, per stand-in; absent: only by control. @type {WeakMap<object, number>} */
const fundingConfirmations = new WeakMap();

/** @param {import("./state.mjs").State} state */
export function routesOf(state) {
  let own = routes.get(state);
  if (own === undefined) {
    own = new Map();
    routes.set(state, own);
  }
  return own;
}

/** @param {Route} route */
export function routeRecord(route) {
  return {
    id: route.id,
    routeId: route.id,
    walletId: route.walletId,
    direction: route.direction,
    network: route.network,
    destination: route.destination,
    amountSats: route.amountSats,
    serviceFeeSats: route.serviceFeeSats,
    minerFeeSats: route.minerFeeSats,
    totalDebitSats: route.totalDebitSats,
    privateContributionSats: route.privateContributionSats,
    mainnetContributionSats: route.mainnetContributionSats,
    ...(route.fundingFeeMaxSats === null ? {} : { fundingFeeMaxSats: route.fundingFeeMaxSats }),
    state: route.state,
    signingAttempted: route.signingAttempted,
    ...(route.approvalState === null ? {} : { approvalState: route.approvalState }),
    ...(route.authorization === null ? {} : { authorization: route.authorization }),
    authorizationBinding: route.authorizationBinding,
    ...(route.fundingTxid === null ? {} : { fundingTxid: route.fundingTxid }),
    ...(route.reserveWithdrawalTxid === null ? {} : { reserveWithdrawalTxid: route.reserveWithdrawalTxid }),
    createdAt: new Date(route.createdAt).toISOString(),
    updatedAt: new Date(route.updatedAt).toISOString(),
  };
}

/** The device key of the session, as lowercase hex. @param {import("./app.mjs").Context} context */
function deviceKeyHex(context) {
  const session = /** @type {import("./state.mjs").Session} */ (context.session);
  const device = context.state.devices.get(session.deviceId);
  if (device === undefined) refuse(403, "DEVICE_UNKNOWN", "the session's device is not registered");
  return Buffer.from(device.publicKey, "base64").toString("hex");
}

/**
 * The customer policy of a route's reserve withdrawal: what the device key signs, naming the
 * operation, the recipient, the amount, the fee limits and the key itself; valid ten minutes.
 * @param {import("./app.mjs").Context} context @param {Route} route
 */
export function customerPolicy(context, route) {
  const binding = route.authorizationBinding;
  return canonicalJson({
    version: 1,
    kind: "customer",
    network: POLICY_NETWORKS[String(binding.network)] ?? "regtest",
    walletId: binding.walletId,
    recipient: binding.recipient,
    amountSats: binding.amountSats,
    maxFeeSats: binding.maxFeeSats,
    maxFeeRateSatVb: 10,
    expiresAt: Math.floor(context.now / 1000) + POLICY_LIFETIME_SECONDS,
    customerPublicKey: deviceKeyHex(context),
    psbtHash: sha256Hex(`psbt:${route.id}`),
    outputsPolicyHash: sha256Hex(`outputs:${route.id}`),
    changePolicyHash: sha256Hex(`change:${route.id}`),
    operationId: route.id,
  });
}

/** @type {import("./app.mjs").Handler} */
function authorize(context) {
  const b = checkBody(context.body, {
    destination: text(14, 100),
    amountSats: (v) => typeof v === "string" && /^[1-9][0-9]*$/.test(v),
    idempotencyKey: uuid,
    authorization: text(1, 4096),
    prepareNonce: uuid,
    tierId: text(1, 40),
    jointFundingVersion: (v) => v === 1,
  });
  const wallet = walletOfSession(context);
  const own = routesOf(context.state);
  const again = [...own.values()].find((route) => route.walletId === wallet.walletId && route.idempotencyKey === b.idempotencyKey);
  if (again !== undefined) return routeRecord(again);
  const grant = consumeAuthorization(context, b.authorization, "balance_route", b.prepareNonce);
  const binding = grant.binding;
  if (binding.recipient !== b.destination || binding.amountSats !== b.amountSats || binding.tierId !== b.tierId || binding.prepareNonce !== b.prepareNonce) {
    refuse(409, "SEND_BINDING_MISMATCH", "the route does not match its authorization binding");
  }
  if (!DIRECTIONS.includes(String(binding.routeDirection)) || binding.operationId !== undefined) {
    refuse(409, "ROUTE_UNSUPPORTED", "the binding does not describe a new route");
  }
  const direction = String(binding.routeDirection);
  /** @type {Route} */
  const route = {
    id: randomUUID(),
    walletId: wallet.walletId,
    idempotencyKey: b.idempotencyKey,
    authorizationId: grant.authorizationId,
    direction,
    network: String(binding.network),
    destination: b.destination,
    amountSats: b.amountSats,
    serviceFeeSats: String(binding.serviceFeeSats),
    minerFeeSats: String(binding.maxFeeSats),
    totalDebitSats: String(binding.totalDebitSats),
    privateContributionSats: String(binding.privateContributionSats ?? (direction === "PRIVATE_TO_MAINNET" ? binding.totalDebitSats : "0")),
    mainnetContributionSats: String(binding.mainnetContributionSats ?? "0"),
    fundingFeeMaxSats: typeof binding.fundingFeeMaxSats === "string" ? binding.fundingFeeMaxSats : null,
    state: "CREATED",
    authorization: null,
    authorizationBinding: binding,
    signingAttempted: false,
    fundingApprovalId: null,
    approvalState: null,
    fundingTxid: null,
    fundingReads: 0,
    reserveWithdrawalTxid: null,
    createdAt: context.now,
    updatedAt: context.now,
  };
  // A payout from the Private balance alone is signed at once; the other routes are funded first.
  if (direction === "PRIVATE_TO_MAINNET") route.authorization = customerPolicy(context, route);
  own.set(route.id, route);
  return routeRecord(route);
}

/** @param {import("./app.mjs").Context} context */
export function ownRoute(context) {
  const route = routesOf(context.state).get(context.params?.id ?? "");
  if (route === undefined || route.walletId !== walletOfSession(context).walletId) refuse(404, "ROUTE_NOT_FOUND", "no such route");
  return route;
}

/**
 * The send authorization a route's legs are submitted with: signed by this service for this
 * wallet, of kind "balance_route", the one the route was last (re)authorized with, unexpired.
 * @param {import("./app.mjs").Context} context @param {unknown} text @param {Route} route
 */
export function routeTokenCovers(context, text, route) {
  const token = readToken(text);
  const mismatch = () => refuse(403, "SEND_AUTHORIZATION_MISMATCH", "send authorization does not cover this route");
  if (token === null) return mismatch();
  const { signature, ...fields } = token;
  const publicKey = Buffer.from(context.keys.sendAuthorization.publicHex, "hex");
  if (!verifyEd25519(publicKey, tokenSignedText(fields), signature)) return mismatch();
  const session = /** @type {import("./state.mjs").Session} */ (context.session);
  if (token.kind !== "balance_route" || token.walletId !== session.walletId || token.authorizationId !== route.authorizationId) return mismatch();
  if (token.expiresAtUnixMs <= context.now) refuse(401, "SEND_AUTHORIZATION_EXPIRED", "send authorization is expired");
}

/** The states in which a route's reserve withdrawal may be submitted, by direction. */
const WITHDRAWAL_READY = /** @type {Record<string, string[]>} */ ({
  PRIVATE_TO_MAINNET: ["CREATED", "RESERVE_WITHDRAWAL_PREPARED"],
  MIXED_TO_MAINNET: ["RESERVE_WITHDRAWAL_PREPARED"],
});

/** The reserve withdrawal: the customer policy signed by the device key. @type {import("./app.mjs").Handler} */
function submit(context) {
  countSubmission(context.state, "balanceRoute", context.params?.id);
  const b = checkBody(context.body, { customerSignature: text(1, 200), sendAuthorization: text(1, 4096) });
  const route = ownRoute(context);
  if (!(WITHDRAWAL_READY[route.direction] ?? []).includes(route.state) || route.authorization === null) {
    if (route.reserveWithdrawalTxid !== null) return routeRecord(route);
    refuse(409, "ROUTE_STATE", `the route is ${route.state}`);
  }
  routeTokenCovers(context, b.sendAuthorization, route);
  const device = Buffer.from(deviceKeyHex(context), "hex");
  if (!verifyEd25519(device, route.authorization, b.customerSignature)) refuse(401, "SIGNATURE_INVALID", "the customer policy signature does not verify");
  const policy = JSON.parse(route.authorization);
  if (Number(policy.expiresAt) * 1000 <= context.now) refuse(409, "ROUTE_POLICY_EXPIRED", "the customer policy expired");
  if (route.direction === "PRIVATE_TO_MAINNET") {
    const funds = fundsOf(walletOfSession(context));
    const debit = BigInt(route.totalDebitSats);
    if (funds.privateSats < debit) refuse(409, "SEND_INSUFFICIENT_FUNDS", "Insufficient private balance for this route.");
    funds.privateSats -= debit;
  }
  route.signingAttempted = true;
  route.state = "RESERVE_WITHDRAWAL_BROADCAST";
  route.reserveWithdrawalTxid = randomBytes(32).toString("hex");
  route.updatedAt = context.now;
  recordRoute(walletOfSession(context), route);
  return routeRecord(route);
}

/** A read; a broadcast funding leg confirms after the reads the control asked for. @type {import("./app.mjs").Handler} */
function read(context) {
  const route = ownRoute(context);
  const after = fundingConfirmations.get(context.state);
  if (after !== undefined && route.state === "FUNDING_BROADCAST") {
    route.fundingReads += 1;
    if (route.fundingReads >= after) moveRoute(context.state, route, route.direction === "MIXED_TO_MAINNET" ? "BRIDGE_CONFIRMED" : "COMPLETED", context.now);
  }
  return routeRecord(route);
}

/** @type {import("./app.mjs").Handler} */
function active(context) {
  const wallet = walletOfSession(context);
  const open = [...routesOf(context.state).values()].filter((route) => route.walletId === wallet.walletId && !FINAL.includes(route.state));
  const latest = open.sort((a, b) => b.createdAt - a.createdAt)[0];
  return latest === undefined ? null : routeRecord(latest);
}

/**
 * Whether a route may still be cancelled: nothing signed by the wallet is outstanding, and the
 * funds it holds can go back (a confirmed funding leg returns to the Private balance).
 * @param {Route} route
 */
function cancellable(route) {
  if (route.signingAttempted) return false;
  if (BEFORE_FUNDING.includes(route.state)) return true;
  if (route.direction === "MIXED_TO_MAINNET") return route.state === "BRIDGE_CONFIRMED" || route.state === "RESERVE_WITHDRAWAL_PREPARED";
  return route.direction === "MAINNET_TO_PRIVATE" && route.state === "PRIVATE_CREDITED";
}

/** @type {Array<(state: import("./state.mjs").State, route: Route) => void>} */
const cancelHooks = [];
/** Runs when a route is cancelled (the funding module withdraws its approval). @param {(state: import("./state.mjs").State, route: Route) => void} hook */
export function onRouteCancelled(hook) {
  cancelHooks.push(hook);
}

/** @type {import("./app.mjs").Handler} */
function cancel(context) {
  const route = ownRoute(context);
  takeRouteFault(context.state, "cancel");
  if (route.state === "CANCELLED") return routeRecord(route);
  if (!cancellable(route)) refuse(409, "ROUTE_NOT_CANCELLABLE", `the route is ${route.state}`);
  if (route.fundingTxid !== null) {
    // The funding leg already reached the reserve: the contributions return to the Private balance.
    fundsOf(walletOfSession(context)).privateSats += BigInt(route.privateContributionSats) + BigInt(route.mainnetContributionSats);
  }
  for (const hook of cancelHooks) hook(context.state, route);
  route.state = "CANCELLED";
  route.updatedAt = context.now;
  return routeRecord(route);
}

/**
 * Moves a route to a state, with what the service would do on the way: a completed route to a
 * Private address credits its recipient.
 * @param {import("./state.mjs").State} state @param {Route} route @param {string} next @param {number} now
 */
export function moveRoute(state, route, next, now) {
  if (next === "COMPLETED" && route.direction === "MAINNET_TO_PRIVATE" && route.state !== "COMPLETED") {
    const recipient = [...state.wallets.values()].find((candidate) => candidate.address === route.destination);
    if (recipient !== undefined) {
      fundsOf(recipient).privateSats += BigInt(route.amountSats);
      recordRouteCredit(recipient, route, now);
    }
  }
  if (next === "RESERVE_WITHDRAWAL_BROADCAST" && route.reserveWithdrawalTxid === null) route.reserveWithdrawalTxid = randomBytes(32).toString("hex");
  route.state = next;
  route.updatedAt = now;
}

/** @type {import("./app.mjs").Handler} */
function setState({ state, body, now }) {
  const b = checkBody(body, { id: uuid, state: oneOf(ROUTE_STATES) });
  const route = routesOf(state).get(b.id);
  if (route === undefined) refuse(404, "ROUTE_NOT_FOUND", "no such route");
  moveRoute(state, route, b.state, now);
  return routeRecord(route);
}

/** Broadcast funding legs confirm after this many reads of their route (null: only by control). @type {import("./app.mjs").Handler} */
function fundingConfirmsAfter({ state, body }) {
  const b = checkBody(body, { reads: (v) => v === null || (Number.isInteger(v) && /** @type {number} */ (v) >= 1 && /** @type {number} */ (v) <= 100) });
  if (b.reads === null) fundingConfirmations.delete(state);
  else fundingConfirmations.set(state, b.reads);
  return { reads: b.reads };
}

/** The next request of one route operation fails. @type {import("./app.mjs").Handler} */
function failNextOperation({ state, body }) {
  const b = checkBody(body, { operation: oneOf(FAULT_OPERATIONS) });
  let set = faults.get(state);
  if (set === undefined) {
    set = new Set();
    faults.set(state, set);
  }
  set.add(b.operation);
  return { operation: b.operation };
}

/** The facts of a route for its presentation record. @param {import("./state.mjs").State} state @param {string} id */
export function routeFacts(state, id) {
  const route = routesOf(state).get(id);
  if (route === undefined) return undefined;
  return { walletId: route.walletId, state: route.state, direction: route.direction, createdAt: route.createdAt, completed: route.state === "COMPLETED" };
}

/**
 * A binding rebuilt by the wallet from one of its routes, to resume or continue it: the route's
 * own signed binding, unchanged but for a fresh expiry, naming the operation and, for the reserve
 * withdrawal, the digest of the customer policy the route now carries.
 * @param {import("./app.mjs").Context} context @param {Record<string, unknown>} binding
 */
export function checkOriginalBinding(context, binding) {
  const route = routesOf(context.state).get(String(binding.operationId));
  if (route === undefined || route.walletId !== walletOfSession(context).walletId) refuse(404, "ROUTE_NOT_FOUND", "no such route");
  if (FINAL.includes(route.state) || route.signingAttempted) refuse(409, "ROUTE_STATE", `the route is ${route.state}`);
  const stored = route.authorizationBinding;
  if (!isObject(stored)) refuse(409, "SEND_BINDING_MISMATCH", "the route has no signed binding to resume");
  const allowed = new Set([...Object.keys(stored), "operationId", "customerPolicySha256", "expiresAt"]);
  const same = Object.keys(stored).every((key) => key === "expiresAt" || key === "customerPolicySha256" || canonicalJson(stored[key]) === canonicalJson(binding[key]));
  const digest = binding.customerPolicySha256;
  const policyHolds = digest === undefined || (route.authorization !== null && digest === sha256Hex(route.authorization));
  if (!same || !policyHolds || Object.keys(binding).some((key) => !allowed.has(key)) || !isObject(binding)) {
    refuse(409, "SEND_BINDING_MISMATCH", "the binding does not describe the original route");
  }
}

/** @type {Array<import("./app.mjs").Route>} */
export const routeLifecycleRoutes = [
  { method: "POST", path: "/api/balance-routing/authorize", auth: "full", handler: authorize },
  { method: "GET", path: "/api/balance-routing/active", auth: "full", handler: active },
  { method: "GET", path: "/api/balance-routing/{id}", auth: "full", handler: read },
  { method: "POST", path: "/api/balance-routing/{id}/submit", auth: "full", handler: submit },
  { method: "POST", path: "/api/balance-routing/{id}/cancel", auth: "session", handler: cancel },
];

/** @type {Array<import("./app.mjs").Route>} */
export const routeLifecycleControlRoutes = [
  { method: "POST", path: "/standin/control/route-state", auth: "control", handler: setState },
  { method: "POST", path: "/standin/control/route-funding-confirms", auth: "control", handler: fundingConfirmsAfter },
  { method: "POST", path: "/standin/control/route-fault", auth: "control", handler: failNextOperation },
];
