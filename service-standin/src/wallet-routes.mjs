// @ts-check
// The wallet data the page reads through its client: summary, preferences, rates, balance,
// (the activity list is in activity-routes.mjs, the Bitcoin status in network-routes.mjs). A fresh stand-in wallet on regtest
// holds nothing.

import { bool, checkBody, oneOf } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { configuredNetworkOf } from "./network-routes.mjs";

export const THEMES = ["dark", "light", "system"];
export const AUTO_LOCKS = ["never", "15m", "30m", "1h"];
export const FIATS = ["GBP", "EUR", "USD", "JPY", "CNY", "CAD", "CHF", "AUD", "INR", "BRL", "NZD", "SGD", "KRW"];
export const LANGUAGES = ["en-US", "en-CA", "fr", "fr-CA", "de", "it", "es", "pt-BR", "ru", "hi", "ja", "ko", "id", "vi", "tr", "nl", "pl", "fa", "zh-CN", "ar"];

/** Each stored preference member with the check of its value set. */
export const PREFERENCE_MEMBERS = Object.freeze({
  theme: oneOf(THEMES),
  autoLock: oneOf(AUTO_LOCKS),
  language: oneOf(LANGUAGES),
  preferredFiat: oneOf(FIATS),
  notificationsEnabled: bool,
  incomingTransactionNotifications: bool,
  completedTransactionNotifications: bool,
  securityNotifications: bool,
  updateNotifications: bool,
  showTransactionAmounts: bool,
});

/** Fixed demo rates: minor units of each currency per bitcoin. */
const RATES = [
  ["GBP", "5200000"], ["EUR", "6100000"], ["USD", "6500000"], ["JPY", "975000000"], ["CNY", "47000000"],
  ["CAD", "8900000"], ["CHF", "5800000"], ["AUD", "9900000"], ["INR", "545000000"], ["BRL", "35000000"],
  ["NZD", "10900000"], ["SGD", "8700000"], ["KRW", "8900000000"],
];

/** @param {import("./app.mjs").Context} context */
function walletOf({ state, session }) {
  return /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId));
}

/** A BTC number, as the summary's BTC members are. @param {bigint} sats */
const btcNumber = (sats) => Number(`${sats / 100_000_000n}.${(sats % 100_000_000n).toString().padStart(8, "0")}`);

/** @type {import("./app.mjs").Handler} */
function summary(context) {
  const wallet = walletOf(context);
  // Each balance is sent twice, as BTC and as sats, and both describe the same amount of the ledger:
  // the confirmed on-chain coins, the Private balance, and nothing pending.
  const { privateSats, confirmedSats } = fundsOf(wallet);
  return {
    availableSats: privateSats.toString(),
    btcBalance: btcNumber(confirmedSats),
    privateBalance: btcNumber(privateSats),
    pendingSats: "0",
    pendingBalance: 0,
    confirmedDepositSats: confirmedSats.toString(),
    network: "regtest",
    walletName: wallet.pseudonym,
    walletId: wallet.walletId,
  };
}

/** @type {import("./app.mjs").Handler} */
function preferences(context) {
  return walletOf(context).preferences;
}

/** @type {import("./app.mjs").Handler} */
function updatePreferences(context) {
  const b = checkBody(
    context.body,
    { preferredFiat: PREFERENCE_MEMBERS.preferredFiat },
    PREFERENCE_MEMBERS,
  );
  const wallet = walletOf(context);
  wallet.preferences = { ...wallet.preferences, ...b };
  return wallet.preferences;
}

/**
 * The market rates; a service on a test network (regtest, signet) quotes none, since its coins
 * have no monetary value.
 * @type {import("./app.mjs").Handler}
 */
function rates({ state, now }) {
  if (configuredNetworkOf(state) !== "mainnet") return { rates: [] };
  const timestamp = new Date(now).toISOString();
  return { rates: RATES.map(([currency, rateMinorPerBtc]) => ({ currency, rateMinorPerBtc, timestamp, stale: false })) };
}

/** @type {import("./app.mjs").Handler} */
function balance(context) {
  return { availableSats: fundsOf(walletOf(context)).confirmedSats.toString() };
}

/** @type {import("./app.mjs").Handler} */
function health() {
  return { ok: true, service: "velmorant-standin" };
}

/** @type {Array<import("./app.mjs").Route>} */
export const walletRoutes = [
  { method: "GET", path: "/api/healthz", auth: "none", handler: health },
  { method: "GET", path: "/api/wallet/summary", auth: "full", handler: summary },
  { method: "GET", path: "/api/wallet/preferences", auth: "full", handler: preferences },
  { method: "PUT", path: "/api/wallet/preferences", auth: "full", handler: updatePreferences },
  { method: "GET", path: "/api/market/btc-rates", auth: "none", handler: rates },
  { method: "GET", path: "/api/bitcoin/balance", auth: "full", handler: balance },
];
