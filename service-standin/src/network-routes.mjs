// @ts-check
// The service's Bitcoin side as the page's frame and receive screen see it: the operational
// status (switchable by control to unavailable, catching up, non-production, a mismatched
// network or a failing answer), the live wallet announcement with its entity tag, a service-issued
// receive address, and the registration of a wallet's own BIP84 account, whose first receive and
// change addresses are derived here from the account key and must match what the wallet sent.

import { createHash, randomBytes } from "node:crypto";
import { HDKey } from "@scure/bip32";
import { NETWORKS, addressOf, registerAccount as keepAccount, registrationOf } from "./bitcoin-account.mjs";
import { bool, checkBody, isObject, oneOf, refuse, text } from "./checks.mjs";
import { Reply } from "./reply.mjs";

const NETWORK_NAMES = Object.keys(NETWORKS);

const HEALTHY = Object.freeze({
  available: true,
  configuredNetwork: "regtest",
  chain: "regtest",
  chainCurrent: true,
  verificationProgress: 1,
  blocks: 101,
  requiredConfirmations: 1,
  nonCustodialEnabled: true,
  nonCustodialSendEnabled: true,
  nonCustodialReceiveEnabled: true,
  nonCustodialWatchWalletReady: true,
});

/** Named states of the node for tests and the demo; members given with the control override them. */
const PRESETS = {
  healthy: {},
  unavailable: { available: false, chainCurrent: false, verificationProgress: 0.5 },
  "catching-up": { configuredNetwork: "mainnet", chain: "mainnet", chainCurrent: false, verificationProgress: 0.9981 },
  "non-production": { configuredNetwork: "signet", chain: "signet", nonCustodialEnabled: false },
  mismatched: { configuredNetwork: "signet", chain: "regtest" },
  mainnet: { configuredNetwork: "mainnet", chain: "mainnet", blocks: 875000, requiredConfirmations: 3 },
  "legacy-custody": { nonCustodialEnabled: false },
};

/**
 * @typedef {{ status: Record<string, unknown>, failing: boolean,
 *   announcement: Record<string, unknown> | null, etag: string, issued: number }} NetworkState
 */

/** Per control record: a reset of the stand-in replaces it, and with it everything set here. */
/** @type {WeakMap<object, NetworkState>} */
const byControl = new WeakMap();

/** @param {import("./state.mjs").State} state @returns {NetworkState} */
function networkState(state) {
  let value = byControl.get(state.control);
  if (value === undefined) {
    value = { status: { ...HEALTHY }, failing: false, announcement: null, etag: "", issued: 0 };
    byControl.set(state.control, value);
  }
  return value;
}

/** The Bitcoin status the service answers now. @param {import("./state.mjs").State} state */
export function bitcoinStatusOf(state) {
  const own = networkState(state);
  if (own.failing) refuse(503, "BITCOIN_STATUS_UNAVAILABLE", "bitcoin status unavailable");
  return { ...own.status };
}

/** The Bitcoin network the service is configured for (the status's, failing or not). @param {import("./state.mjs").State} state */
export function configuredNetworkOf(state) {
  return String(networkState(state).status.configuredNetwork);
}

/** @type {import("./app.mjs").Handler} */
function bitcoinStatus({ state }) {
  return bitcoinStatusOf(state);
}

const progress = (/** @type {unknown} */ value) => typeof value === "number" && value >= 0 && value <= 1;
const count = (/** @type {unknown} */ value) => Number.isSafeInteger(value) && /** @type {number} */ (value) >= 0;

/** @type {import("./app.mjs").Handler} */
function setBitcoinStatus({ state, body }) {
  const b = checkBody(body, {}, {
    preset: oneOf(Object.keys(PRESETS)),
    failing: bool,
    available: bool,
    configuredNetwork: oneOf(NETWORK_NAMES),
    chain: oneOf(NETWORK_NAMES),
    chainCurrent: bool,
    verificationProgress: progress,
    blocks: count,
    requiredConfirmations: count,
    nonCustodialEnabled: bool,
    nonCustodialSendEnabled: bool,
    nonCustodialReceiveEnabled: bool,
    nonCustodialWatchWalletReady: bool,
  });
  const { preset, failing, ...members } = b;
  const own = networkState(state);
  own.status = { ...HEALTHY, ...PRESETS[/** @type {keyof typeof PRESETS} */ (preset ?? "healthy")], ...members };
  own.failing = failing === true;
  return { status: own.status, failing: own.failing };
}

/** @type {import("./app.mjs").Handler} */
function announcement({ state, query, headers }) {
  const locale = query.get("locale");
  if (locale === null || !/^[A-Za-z]{2,3}(?:-[A-Za-z0-9]{2,8})*$/.test(locale)) refuse(400, "INVALID_REQUEST", "invalid locale");
  const own = networkState(state);
  if (own.announcement === null) return new Reply(200, null);
  if (headers?.["if-none-match"] === own.etag) return new Reply(304, undefined, { etag: own.etag });
  return new Reply(200, own.announcement, { etag: own.etag });
}

/** @type {import("./app.mjs").Handler} */
function setAnnouncement({ state, body }) {
  const own = networkState(state);
  if (body === null || (isObject(body) && /** @type {Record<string, unknown>} */ (body).announcement === null)) {
    own.announcement = null;
    own.etag = "";
    return { announcement: null };
  }
  const b = checkBody(body, { announcement: isObject }, {});
  // Any shape is kept as given, so tests can serve records the page must refuse.
  own.announcement = /** @type {Record<string, unknown>} */ (b.announcement);
  const digest = createHash("sha256").update(JSON.stringify(own.announcement)).digest("hex").slice(0, 16);
  own.etag = `"${digest}"`;
  return { announcement: own.announcement, etag: own.etag };
}

/** @param {import("./app.mjs").Context} context */
function configuredReady(context) {
  const status = bitcoinStatusOf(context.state);
  if (!status.available || status.chain !== status.configuredNetwork || !status.chainCurrent) {
    refuse(503, "BITCOIN_NOT_READY", "the Bitcoin node is not ready for the configured network");
  }
  return /** @type {import("./bitcoin-account.mjs").NetworkName} */ (status.configuredNetwork);
}

/** @type {import("./app.mjs").Handler} */
function receiveAddress(context) {
  const network = configuredReady(context);
  const own = networkState(context.state);
  own.issued += 1;
  return { address: addressOf(/** @type {Uint8Array} */ (HDKey.fromMasterSeed(randomBytes(32)).publicKey), network), network };
}

const FIELD = text(1, 300);

/** @type {import("./app.mjs").Handler} */
function registerAccount(context) {
  const b = checkBody(context.body, {
    network: oneOf(NETWORK_NAMES),
    accountXpub: FIELD,
    receiveDescriptor: FIELD,
    changeDescriptor: FIELD,
    firstReceiveAddress: FIELD,
    firstChangeAddress: FIELD,
  });
  const network = configuredReady(context);
  if (b.network !== network) refuse(400, "NETWORK_MISMATCH", "the account is not for the configured network");
  const walletId = /** @type {import("./state.mjs").Session} */ (context.session).walletId;
  keepAccount(/** @type {import("./state.mjs").Wallet} */ (context.state.wallets.get(walletId)), /** @type {import("./bitcoin-account.mjs").AccountRegistration} */ (b), network);
  return { registered: true, network, firstReceiveAddress: b.firstReceiveAddress };
}

/** @type {import("./app.mjs").Handler} */
function networkSnapshot({ state }) {
  const own = networkState(state);
  /** @type {Record<string, import("./bitcoin-account.mjs").AccountRegistration>} */
  const accounts = {};
  for (const [walletId, wallet] of state.wallets) {
    const registered = registrationOf(wallet);
    if (registered !== undefined) accounts[walletId] = registered.registration;
  }
  return { status: own.status, failing: own.failing, announcement: own.announcement, etag: own.etag, accounts, issued: own.issued };
}

/** @type {Array<import("./app.mjs").Route>} */
export const networkRoutes = [
  { method: "GET", path: "/api/bitcoin/status", auth: "none", handler: bitcoinStatus },
  { method: "GET", path: "/api/wallet/announcement", auth: "none", handler: announcement },
  { method: "POST", path: "/api/bitcoin/receive/address", auth: "full", handler: receiveAddress },
  { method: "POST", path: "/api/bitcoin/noncustodial/account", auth: "full", handler: registerAccount },
];

/** @type {Array<import("./app.mjs").Route>} */
export const networkControlRoutes = [
  { method: "POST", path: "/standin/control/bitcoin-status", auth: "control", handler: setBitcoinStatus },
  { method: "POST", path: "/standin/control/announcement", auth: "control", handler: setAnnouncement },
  { method: "GET", path: "/standin/control/network", auth: "control", handler: networkSnapshot },
];
