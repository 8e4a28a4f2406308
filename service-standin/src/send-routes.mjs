// @ts-check
// The send screen's reads and quotes: the fee policy and the balance-route preview. Each request
// body is checked member by member; figures are integer sats texts.

import { checkBody, refuse, uuid } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { routeQuote } from "./route-quotes.mjs";

const MAX_SATS = 2_100_000_000_000_000n;
/** Minor units of GBP per bitcoin, as the rates endpoint answers. */
const GBP_RATE_MINOR_PER_BTC = 5_200_000n;
const SERVICE_FEE_CAP_GBP_MINOR = 1000n;
const POLICY_VERSION = "3";
const FEE_EXEMPTION_REVISION = "1";

const TIERS = [
  ["economy", 50, 259_200],
  ["standard", 100, 86_400],
  ["enhanced", 150, 21_600],
  ["priority", 200, 7_200],
  ["accelerated", 250, 3_600],
  ["express", 300, 1_200],
].map(([id, feeBps, completionDelaySeconds], index) => ({ id, enabled: true, order: index + 1, feeBps, completionDelaySeconds }));

/** @param {unknown} value */
const satsText = (value) => typeof value === "string" && /^(?:0|[1-9][0-9]*)$/.test(value) && BigInt(value) <= MAX_SATS;
/** @param {unknown} value */
const positiveSats = (value) => satsText(value) && BigInt(/** @type {string} */ (value)) > 0n;
/** @param {unknown} value */
const destination = (value) =>
  typeof value === "string" && /^[\x21-\x7e]{14,100}$/.test(value) && (/^velmo1/.test(value) || /^(?:bc|tb|bcrt)1/i.test(value));
/** @param {unknown} value */
const tierId = (value) => TIERS.some((tier) => tier.id === value);

/** The service fee cap in sats at the GBP rate, rounded half up. */
function capSats() {
  return (SERVICE_FEE_CAP_GBP_MINOR * 100_000_000n + GBP_RATE_MINOR_PER_BTC / 2n) / GBP_RATE_MINOR_PER_BTC;
}

/** @param {import("./app.mjs").Context} context */
function walletOf({ state, session }) {
  return /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId));
}

/** @type {import("./app.mjs").Handler} */
function feePolicy() {
  return { version: POLICY_VERSION, internalFeeEnabled: true, tiers: TIERS, serviceFeeCapGbpMinor: SERVICE_FEE_CAP_GBP_MINOR.toString() };
}

/** @type {import("./app.mjs").Handler} */
function routePreview(context) {
  const b = checkBody(context.body, { destination, amountSats: positiveSats, tierId, jointFundingVersion: (v) => v === 1 });
  const tier = /** @type {{ feeBps: number }} */ (TIERS.find((candidate) => candidate.id === b.tierId));
  const funds = fundsOf(walletOf(context));
  return routeQuote({
    destination: b.destination,
    amountSats: BigInt(b.amountSats),
    tierId: b.tierId,
    feeBps: tier.feeBps,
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
function setFunds({ state, body }) {
  const b = checkBody(body, { walletId: uuid, privateSats: satsText, confirmedSats: satsText });
  const wallet = state.wallets.get(b.walletId);
  if (wallet === undefined) refuse(404, "WALLET_NOT_FOUND", "unknown wallet");
  const funds = fundsOf(wallet);
  funds.privateSats = BigInt(b.privateSats);
  funds.confirmedSats = BigInt(b.confirmedSats);
  return { privateSats: b.privateSats, confirmedSats: b.confirmedSats };
}

/** @type {Array<import("./app.mjs").Route>} */
export const sendRoutes = [
  { method: "GET", path: "/api/fee-policy", auth: "full", handler: feePolicy },
  { method: "POST", path: "/api/balance-routing/preview", auth: "full", handler: routePreview },
];

/** @type {Array<import("./app.mjs").Route>} */
export const sendControlRoutes = [{ method: "POST", path: "/standin/control/funds", auth: "control", handler: setFunds }];
