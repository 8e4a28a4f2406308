// @ts-check
// The demo's funds. When the stand-in runs as the demo (`--demo`), each wallet it registers gets
// a fixed amount of regtest coins, once: in its Private balance and as one confirmed coin on its
// first receive address, both recorded in its activity as deposits. Each credit is said on
// standard output. Tests switch this with the control endpoint `demo-funds`.

import { recordEvents } from "./activity-routes.mjs";
import { coinTxid } from "./bitcoin-account.mjs";
import { bool, checkBody } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";

/** 0.05 regtest BTC into the Private balance. */
export const DEMO_PRIVATE_SATS = 5_000_000n;
/** 0.02 regtest BTC, confirmed, on the first receive address. */
export const DEMO_CONFIRMED_SATS = 2_000_000n;

/** @param {bigint} sats */
const btcText = (sats) => `${sats / 100_000_000n}.${(sats % 100_000_000n).toString().padStart(8, "0")}`;

/**
 * The wallet's name as the page registered it, quoted for a terminal line: control and format
 * characters (a line break, an escape sequence, a direction override) are shown as U+FFFD.
 * @param {string} name
 */
const shownName = (name) => JSON.stringify(name.replace(/[\p{Cc}\p{Cf}]/gu, "\uFFFD"));

/**
 * Credits a wallet the stand-in has just registered, when the demo's funds are on and the wallet
 * has not had them yet.
 * @param {import("./state.mjs").State} state
 * @param {import("./state.mjs").Wallet} wallet
 */
export function creditDemoFunds(state, wallet) {
  const funds = fundsOf(wallet);
  if (!state.demo.funds || funds.demoCredited) return;
  funds.demoCredited = true;
  funds.privateSats += DEMO_PRIVATE_SATS;
  funds.confirmedSats += DEMO_CONFIRMED_SATS;
  funds.oneCoin = true;
  // A minute ago, so the deposits come before anything the new wallet does.
  const createdAt = new Date(Date.now() + state.control.clockOffsetMs - 60_000).toISOString();
  recordEvents(wallet, [
    {
      id: "demo-private-deposit", type: "received", direction: "incoming", transactionType: "private", asset: "PRIVATE TRANSFER",
      status: "completed", amountSats: DEMO_PRIVATE_SATS.toString(), createdAt, title: "Private transfer",
      description: "Demo funds from the stand-in service (regtest)",
    },
    {
      id: "demo-regtest-deposit", type: "received", direction: "incoming", transactionType: "external-bitcoin", asset: "REGTEST BTC",
      status: "confirmed", amountSats: DEMO_CONFIRMED_SATS.toString(), createdAt, title: "Regtest deposit",
      description: `TXID ${coinTxid(wallet, 0, DEMO_CONFIRMED_SATS)} · 1 confirmation`,
    },
  ]);
  state.demo.announce(
    `Demo funds: wallet ${shownName(wallet.pseudonym)} (id ${wallet.walletId}) received ${btcText(DEMO_PRIVATE_SATS)} regtest BTC in its Private balance ` +
      `and ${btcText(DEMO_CONFIRMED_SATS)} regtest BTC, confirmed, on its first receive address.`,
  );
}

/** @type {import("./app.mjs").Handler} */
function demoFunds({ state, body }) {
  state.demo.funds = checkBody(body, { enabled: bool }).enabled;
  return { enabled: state.demo.funds };
}

/** @type {Array<import("./app.mjs").Route>} */
export const demoControlRoutes = [{ method: "POST", path: "/standin/control/demo-funds", auth: "control", handler: demoFunds }];
