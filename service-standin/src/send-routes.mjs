// @ts-check
// The send screen's reads and quotes: the fee policy and the balance-route preview. Each request
// body is checked member by member; figures are integer sats texts.

import { checkBody, isObject, isoTime, refuse, text, uuid } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";
import {
  FEE_EXEMPTION_REVISION,
  GBP_RATE_MINOR_PER_BTC,
  POLICY_VERSION,
  SERVICE_FEE_CAP_GBP_MINOR,
  TIERS,
  TIER_NAMES,
  capSats,
  isTierId,
} from "./fee-terms.mjs";
import { routeQuote, serviceFee } from "./route-quotes.mjs";
import { checkOriginalBinding } from "./route-lifecycle-routes.mjs";
import { withSendFaults } from "./send-faults.mjs";
import { alterNextBinding, issueChallenge, otherKindPreview } from "./send-authorization-routes.mjs";

const MAX_SATS = 2_100_000_000_000_000n;

/** @param {unknown} value */
const satsText = (value) => typeof value === "string" && /^(?:0|[1-9][0-9]*)$/.test(value) && BigInt(value) <= MAX_SATS;
/** @param {unknown} value */
const positiveSats = (value) => satsText(value) && BigInt(/** @type {string} */ (value)) > 0n;
/** @param {unknown} value */
const destination = (value) =>
  typeof value === "string" && /^[\x21-\x7e]{14,100}$/.test(value) && (/^velmo1/.test(value) || /^(?:bc|tb|bcrt)1/i.test(value));
const tierId = isTierId;

/** @param {import("./app.mjs").Context} context */
function walletOf({ state, session }) {
  return /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId));
}

/** @type {import("./app.mjs").Handler} */
function feePolicy() {
  return { version: POLICY_VERSION, internalFeeEnabled: true, tiers: TIERS, serviceFeeCapGbpMinor: SERVICE_FEE_CAP_GBP_MINOR.toString() };
}

/** @param {import("./app.mjs").Context} context @param {string} to @param {string} amountSats @param {string} tier */
function quoteFor(context, to, amountSats, tier) {
  const { feeBps } = /** @type {{ feeBps: number }} */ (TIERS.find((candidate) => candidate.id === tier));
  const funds = fundsOf(walletOf(context));
  return routeQuote({
    destination: to,
    amountSats: BigInt(amountSats),
    tierId: tier,
    feeBps,
    capSats: capSats(),
    privateSats: funds.privateSats,
    confirmedSats: funds.confirmedSats,
    network: "regtest",
    policyVersion: POLICY_VERSION,
    feeRateGbpMinorPerBtc: GBP_RATE_MINOR_PER_BTC.toString(),
    feeExemptionRevision: FEE_EXEMPTION_REVISION,
  });
}

/** @type {import("./app.mjs").Handler} */
function routePreview(context) {
  const b = checkBody(context.body, { destination, amountSats: positiveSats, tierId, jointFundingVersion: (v) => v === 1 });
  return quoteFor(context, b.destination, b.amountSats, b.tierId);
}

const ROUTE_BINDING_REQUIRED = [
  "routeDirection", "network", "recipient", "amountSats", "serviceFeeSats", "tierId", "maxFeeSats", "totalDebitSats",
  "policyVersion", "prepareNonce", "expiresAt",
];
const ROUTE_BINDING_OPTIONAL = [
  "feeExemptionRevision", "feeExempt", "privateContributionSats", "mainnetContributionSats", "withdrawalMinerFeeSats",
  "fundingFeeMaxSats", "operationId", "customerPolicySha256", "kind", "walletId", "networkFeeSats",
];
/** Binding members and the quote members they restate. */
const QUOTED_MEMBERS = [
  ["routeDirection", "direction"], ["network", "network"], ["recipient", "destination"], ["amountSats", "amountSats"],
  ["serviceFeeSats", "serviceFeeSats"], ["tierId", "tierId"], ["maxFeeSats", "minerFeeSats"], ["totalDebitSats", "totalRequiredSats"],
  ["policyVersion", "policyVersion"], ["privateContributionSats", "privateContributionSats"],
  ["mainnetContributionSats", "mainnetContributionSats"], ["fundingFeeMaxSats", "fundingFeeMaxSats"],
  ["feeExemptionRevision", "feeExemptionRevision"], ["feeExempt", "feeExempt"],
];
const BINDING_LIFETIME_MS = 15 * 60 * 1000;
const CLOCK_SLACK_MS = 60 * 1000;

/** @param {import("./app.mjs").Context} context @param {Record<string, unknown>} binding */
function checkRouteBinding(context, binding) {
  for (const key of Object.keys(binding)) {
    if (!ROUTE_BINDING_REQUIRED.includes(key) && !ROUTE_BINDING_OPTIONAL.includes(key)) refuse(400, "INVALID_REQUEST", `unexpected binding member "${key}"`);
    if (typeof binding[key] !== "string" && typeof binding[key] !== "boolean") refuse(400, "INVALID_REQUEST", `invalid binding member "${key}"`);
  }
  for (const key of ROUTE_BINDING_REQUIRED) {
    if (typeof binding[key] !== "string") refuse(400, "INVALID_REQUEST", `missing binding member "${key}"`);
  }
  if (!uuid(binding.prepareNonce)) refuse(400, "INVALID_REQUEST", "invalid binding member \"prepareNonce\"");
  const expiresAt = isoTime(binding.expiresAt) ? Date.parse(/** @type {string} */ (binding.expiresAt)) : NaN;
  if (!(expiresAt > context.now) || expiresAt > context.now + BINDING_LIFETIME_MS + CLOCK_SLACK_MS) {
    refuse(400, "INVALID_REQUEST", "invalid binding member \"expiresAt\"");
  }
  const wallet = walletOf(context);
  if (binding.walletId !== undefined && binding.walletId !== wallet.walletId) refuse(403, "WALLET_UNAVAILABLE", "the binding names another wallet");
  if (!destination(binding.recipient) || !positiveSats(binding.amountSats) || !tierId(binding.tierId)) {
    refuse(400, "INVALID_REQUEST", "invalid binding figures");
  }
  if (binding.operationId !== undefined) {
    // A binding rebuilt from one of the wallet's routes is held to that route, not to a new quote.
    checkOriginalBinding(context, binding);
    return;
  }
  const quote = quoteFor(context, /** @type {string} */ (binding.recipient), /** @type {string} */ (binding.amountSats), /** @type {string} */ (binding.tierId));
  const changed = QUOTED_MEMBERS.some(([member, quoted]) => binding[member] !== undefined && binding[member] !== quote[quoted]);
  if (quote.sufficient !== true || quote.requiresRouting !== true || changed) {
    refuse(409, "SEND_QUOTE_CHANGED", "the route quote changed");
  }
}

/** @type {import("./app.mjs").Handler} */
function routeAuthorizationPreview(context) {
  const b = checkBody(context.body, { binding: isObject });
  return answerRouteBinding(context, b.binding);
}

/** The send-authorization preview of a reviewed route (kind "BALANCE_ROUTE"). @type {import("./app.mjs").Handler} */
function sendAuthorizationPreview(context) {
  if (!isObject(context.body) || context.body.kind !== "BALANCE_ROUTE") return otherKindPreview(context);
  const b = checkBody(context.body, { kind: (v) => v === "BALANCE_ROUTE", binding: isObject, feePolicyVersion: (v) => v === POLICY_VERSION });
  if (b.binding.kind !== "balance_route" || b.binding.policyVersion !== b.feePolicyVersion) {
    refuse(400, "INVALID_REQUEST", "invalid member \"binding\"");
  }
  return answerRouteBinding(context, b.binding);
}

/** @param {import("./app.mjs").Context} context @param {Record<string, unknown>} binding */
function answerRouteBinding(context, binding) {
  checkRouteBinding(context, binding);
  const walletId = walletOf(context).walletId;
  return issueChallenge(context.state, walletId, "BALANCE_ROUTE", { ...binding, kind: "balance_route", walletId, networkFeeSats: binding.maxFeeSats });
}

/** @param {bigint} sats */
const btc = (sats) => Number(sats) / 1e8;

/** "up to 6 hours": the longest unit the delay reaches, rounded up. @param {number} seconds */
function windowText(seconds) {
  const [count, unit] =
    seconds >= 86_400 ? [Math.ceil(seconds / 86_400), "day"] : seconds >= 3_600 ? [Math.ceil(seconds / 3_600), "hour"] : [Math.max(1, Math.ceil(seconds / 60)), "minute"];
  return `up to ${count} ${unit}${count === 1 ? "" : "s"}`;
}

/** @type {import("./app.mjs").Handler} */
function transferPreview(context) {
  const b = checkBody(context.body, {
    transferType: (v) => v === "private",
    amountSats: positiveSats,
    feeBps: (v) => Number.isInteger(v),
    recipient: (v) => typeof v === "string" && /^velmo1[02-9ac-hj-np-z]{30,90}$/.test(v),
    tierId,
  });
  const tier = /** @type {{ id: string, feeBps: number, completionDelaySeconds: number }} */ (TIERS.find((candidate) => candidate.id === b.tierId));
  if (b.feeBps !== tier.feeBps) refuse(409, "SEND_QUOTE_CHANGED", "the fee of this tier changed");
  const amount = BigInt(b.amountSats);
  const fee = serviceFee(amount, tier.feeBps, capSats());
  if (fundsOf(walletOf(context)).privateSats < amount + fee) {
    refuse(409, "SEND_INSUFFICIENT_FUNDS", "Insufficient private balance for this transfer and its fee.");
  }
  return {
    transferType: "private",
    amount: btc(amount),
    amountSats: amount.toString(),
    recipientAmount: btc(amount),
    feeBps: tier.feeBps,
    feePercent: tier.feeBps / 100,
    serviceFee: btc(fee),
    serviceFeeSats: fee.toString(),
    minerFee: 0,
    minerFeeSats: "0",
    totalDeducted: btc(amount + fee),
    totalDeductedSats: (amount + fee).toString(),
    estimatedWindow: windowText(tier.completionDelaySeconds),
    tierName: TIER_NAMES[/** @type {keyof typeof TIER_NAMES} */ (tier.id)],
    selectedTierId: tier.id,
    completionDelaySeconds: tier.completionDelaySeconds,
    timingText: "Velmorant Private settlement",
    internalFeeEnabled: true,
    feeRateGbpMinorPerBtc: GBP_RATE_MINOR_PER_BTC.toString(),
    feeExemptionRevision: FEE_EXEMPTION_REVISION,
    feeExempt: false,
    feePolicyVersion: POLICY_VERSION,
  };
}

/** @type {import("./app.mjs").Handler} */
function alterBinding({ state, body }) {
  const b = checkBody(body, { field: text(1, 40), value: (v) => typeof v === "string" || typeof v === "boolean" });
  alterNextBinding(state, b.field, b.value);
  return { field: b.field };
}

/** @type {import("./app.mjs").Handler} */
function setFunds({ state, body }) {
  const b = checkBody(body, { walletId: uuid, privateSats: satsText, confirmedSats: satsText });
  const wallet = state.wallets.get(b.walletId);
  if (wallet === undefined) refuse(404, "WALLET_NOT_FOUND", "unknown wallet");
  const funds = fundsOf(wallet);
  funds.privateSats = BigInt(b.privateSats);
  funds.confirmedSats = BigInt(b.confirmedSats);
  funds.oneCoin = false;
  return { privateSats: b.privateSats, confirmedSats: b.confirmedSats };
}

/** @type {Array<import("./app.mjs").Route>} */
export const sendRoutes = withSendFaults([
  { method: "GET", path: "/api/fee-policy", auth: "full", handler: feePolicy },
  { method: "POST", path: "/api/balance-routing/preview", auth: "full", handler: routePreview },
  { method: "POST", path: "/api/balance-routing/authorization/preview", auth: "full", handler: routeAuthorizationPreview },
  { method: "POST", path: "/api/transfers/preview", auth: "full", handler: transferPreview },
  { method: "POST", path: "/api/bitcoin/send-authorization/preview", auth: "full", handler: sendAuthorizationPreview },
]);

/** @type {Array<import("./app.mjs").Route>} */
export const sendControlRoutes = [
  { method: "POST", path: "/standin/control/funds", auth: "control", handler: setFunds },
  { method: "POST", path: "/standin/control/alter-binding", auth: "control", handler: alterBinding },
];
