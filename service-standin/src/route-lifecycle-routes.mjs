// @ts-check
// Balance routes after their binding was authorized: the route created under the service's send
// authorization, the customer policy the wallet's device key signs for the reserve withdrawal,
// the submission that checks that signature, reads, the wallet's active route, cancellation,
// and a control that moves a route on. Routes funded from the Private balance only.

import { randomBytes, randomUUID } from "node:crypto";
import { canonicalJson } from "./canonical-json.mjs";
import { checkBody, refuse, text, uuid, oneOf } from "./checks.mjs";
import { sha256Hex, verifyEd25519 } from "./crypto.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { readToken } from "./send-authorization-token.mjs";
import { consumeAuthorization, walletOfSession } from "./send-token-routes.mjs";
import { countSubmission } from "./submission-counter.mjs";

const POLICY_LIFETIME_SECONDS = 600;
const FINAL = ["COMPLETED", "CANCELLED", "FAILED", "FROZEN"];
const CANCELLABLE = ["CREATED", "AUTHORIZED", "RESERVED"];
const POLICY_NETWORKS = /** @type {Record<string, string>} */ ({ mainnet: "bitcoin", signet: "signet", regtest: "regtest" });

/**
 * @typedef {{ id: string, walletId: string, idempotencyKey: string, authorizationId: string, direction: string,
 *   network: string, destination: string, amountSats: string, serviceFeeSats: string, minerFeeSats: string,
 *   totalDebitSats: string, privateContributionSats: string, mainnetContributionSats: string,
 *   state: string, authorization: string, authorizationBinding: Record<string, unknown>, signingAttempted: boolean,
 *   reserveWithdrawalTxid: string | null, createdAt: number, updatedAt: number }} Route
 */

/** @type {WeakMap<object, Map<string, Route>>} */
const routes = new WeakMap();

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
function routeRecord(route) {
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
    state: route.state,
    signingAttempted: route.signingAttempted,
    authorization: route.authorization,
    authorizationBinding: route.authorizationBinding,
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
  if (binding.routeDirection !== "PRIVATE_TO_MAINNET") refuse(409, "ROUTE_UNSUPPORTED", "the stand-in funds routes from the Private balance only");
  const id = randomUUID();
  const policy = canonicalJson({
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
    psbtHash: sha256Hex(`psbt:${id}`),
    outputsPolicyHash: sha256Hex(`outputs:${id}`),
    changePolicyHash: sha256Hex(`change:${id}`),
    operationId: id,
  });
  /** @type {Route} */
  const route = {
    id,
    walletId: wallet.walletId,
    idempotencyKey: b.idempotencyKey,
    authorizationId: grant.authorizationId,
    direction: String(binding.routeDirection),
    network: String(binding.network),
    destination: b.destination,
    amountSats: b.amountSats,
    serviceFeeSats: String(binding.serviceFeeSats),
    minerFeeSats: String(binding.maxFeeSats),
    totalDebitSats: String(binding.totalDebitSats),
    privateContributionSats: String(binding.privateContributionSats ?? binding.totalDebitSats),
    mainnetContributionSats: String(binding.mainnetContributionSats ?? "0"),
    state: "CREATED",
    authorization: policy,
    authorizationBinding: binding,
    signingAttempted: false,
    reserveWithdrawalTxid: null,
    createdAt: context.now,
    updatedAt: context.now,
  };
  own.set(id, route);
  return routeRecord(route);
}

/** @param {import("./app.mjs").Context} context */
function ownRoute(context) {
  const route = routesOf(context.state).get(context.params?.id ?? "");
  if (route === undefined || route.walletId !== walletOfSession(context).walletId) refuse(404, "ROUTE_NOT_FOUND", "no such route");
  return route;
}

/** @type {import("./app.mjs").Handler} */
function submit(context) {
  countSubmission(context.state, "balanceRoute", context.params?.id);
  const b = checkBody(context.body, { customerSignature: text(1, 200), sendAuthorization: text(1, 4096) });
  const route = ownRoute(context);
  if (route.state !== "CREATED") {
    if (route.reserveWithdrawalTxid !== null) return routeRecord(route);
    refuse(409, "ROUTE_STATE", `the route is ${route.state}`);
  }
  const token = readToken(b.sendAuthorization);
  if (token === null || token.authorizationId !== route.authorizationId) refuse(403, "SEND_AUTHORIZATION_MISMATCH", "send authorization does not cover this route");
  const device = Buffer.from(deviceKeyHex(context), "hex");
  if (!verifyEd25519(device, route.authorization, b.customerSignature)) refuse(401, "SIGNATURE_INVALID", "the customer policy signature does not verify");
  const funds = fundsOf(walletOfSession(context));
  const debit = BigInt(route.totalDebitSats);
  if (funds.privateSats < debit) refuse(409, "SEND_INSUFFICIENT_FUNDS", "Insufficient private balance for this route.");
  funds.privateSats -= debit;
  route.signingAttempted = true;
  route.state = "RESERVE_WITHDRAWAL_BROADCAST";
  route.reserveWithdrawalTxid = randomBytes(32).toString("hex");
  route.updatedAt = context.now;
  return routeRecord(route);
}

/** @type {import("./app.mjs").Handler} */
function read(context) {
  return routeRecord(ownRoute(context));
}

/** @type {import("./app.mjs").Handler} */
function active(context) {
  const wallet = walletOfSession(context);
  const open = [...routesOf(context.state).values()].filter((route) => route.walletId === wallet.walletId && !FINAL.includes(route.state));
  const latest = open.sort((a, b) => b.createdAt - a.createdAt)[0];
  return latest === undefined ? null : routeRecord(latest);
}

/** @type {import("./app.mjs").Handler} */
function cancel(context) {
  const route = ownRoute(context);
  if (CANCELLABLE.includes(route.state)) {
    route.state = "CANCELLED";
    route.updatedAt = context.now;
  } else if (route.state !== "CANCELLED") {
    refuse(409, "ROUTE_NOT_CANCELLABLE", `the route is ${route.state}`);
  }
  return routeRecord(route);
}

/** @type {import("./app.mjs").Handler} */
function setState({ state, body, now }) {
  const b = checkBody(body, { id: uuid, state: oneOf(["COMPLETED", "FAILED", "FROZEN", "RESERVE_WITHDRAWAL_BROADCAST", "CANCELLED"]) });
  const route = routesOf(state).get(b.id);
  if (route === undefined) refuse(404, "ROUTE_NOT_FOUND", "no such route");
  route.state = b.state;
  route.updatedAt = now;
  return routeRecord(route);
}

/** The facts of a route for its presentation record. @param {import("./state.mjs").State} state @param {string} id */
export function routeFacts(state, id) {
  const route = routesOf(state).get(id);
  if (route === undefined) return undefined;
  return { walletId: route.walletId, state: route.state, direction: route.direction, createdAt: route.createdAt, completed: route.state === "COMPLETED" };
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
export const routeLifecycleControlRoutes = [{ method: "POST", path: "/standin/control/route-state", auth: "control", handler: setState }];
