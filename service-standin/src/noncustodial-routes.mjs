// @ts-check
// Client-signed on-chain payments: the wallet registers its BIP84 account, the stand-in prepares
// a real PSBT over the wallet's confirmed coins (witness UTXOs and BIP32 derivations for its own
// inputs and change, no service-fee output) and approves it with a signed envelope. Approvals can
// be cancelled until they expire.

import * as btc from "@scure/btc-signer";
import { randomUUID } from "node:crypto";
import {
  REGTEST,
  accountKeyPath,
  accountKeyPathText,
  accountOf,
  accountOutput,
  coinsOf,
} from "./bitcoin-account.mjs";
import { checkBody, isObject, refuse, text } from "./checks.mjs";
import { sha256Hex, signEd25519 } from "./crypto.mjs";
import { POLICY_VERSION, isTierId } from "./fee-terms.mjs";

/** Sats per virtual byte the stand-in pays. */
const FEE_RATE = 2n;
/** Outputs below this are not relayed: change that small goes to the miner. */
const DUST_SATS = 294n;
const APPROVAL_LIFETIME_SECONDS = 600;
const MAX_SATS = 2_100_000_000_000_000n;

/**
 * @typedef {{ walletId: string, payload: Record<string, any>, psbt: string, cancelled: boolean, routeId?: string }} Approval
 *   An approval; one with `routeId` is the funding leg of that balance route.
 */

/** @type {WeakMap<object, Map<string, Approval>>} */
const approvals = new WeakMap();
/** A payload member to alter in the next approval, per stand-in. @type {WeakMap<object, { field: string, value: unknown }>} */
const payloadAlterations = new WeakMap();

/** @param {import("./state.mjs").State} state */
export function approvalsOf(state) {
  let own = approvals.get(state);
  if (own === undefined) {
    own = new Map();
    approvals.set(state, own);
  }
  return own;
}

/** @param {import("./app.mjs").Context} context */
function walletOf({ state, session }) {
  return /** @type {import("./state.mjs").Wallet} */ (state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId));
}

/** Virtual size of a P2WPKH spend with these many inputs and outputs. @param {number} inputs @param {number} outputs */
function feeFor(inputs, outputs) {
  return FEE_RATE * BigInt(11 + 68 * inputs + 31 * outputs);
}

/** @param {string} address */
function recipientScript(address) {
  try {
    return btc.OutScript.encode(btc.Address(REGTEST).decode(address));
  } catch {
    refuse(400, "INVALID_BITCOIN_DESTINATION", "Bitcoin address is not valid for the selected network.");
  }
}

/** @param {unknown} value */
const positiveSats = (value) => typeof value === "string" && /^[1-9][0-9]*$/.test(value) && BigInt(value) <= MAX_SATS;

/**
 * Chooses coins (largest first) and builds the outputs: a payment of `amount`, or with `maximum`
 * everything the coins hold less the fee.
 * @param {import("./bitcoin-account.mjs").Coin[]} coins @param {bigint | null} amount
 */
function plan(coins, amount) {
  const sorted = [...coins].sort((a, b) => (a.amount > b.amount ? -1 : a.amount < b.amount ? 1 : 0));
  if (sorted.length === 0) refuse(409, "SEND_FUNDS_UNAVAILABLE", "No verified UTXOs are available for this wallet.");
  if (amount === null) {
    const total = sorted.reduce((sum, coin) => sum + coin.amount, 0n);
    const fee = feeFor(sorted.length, 1);
    if (total - fee < DUST_SATS) refuse(409, "SEND_INSUFFICIENT_FUNDS", "Insufficient spendable Bitcoin to cover this payment and its network fee.");
    return { inputs: sorted, recipient: total - fee, change: 0n, fee };
  }
  /** @type {import("./bitcoin-account.mjs").Coin[]} */
  const inputs = [];
  let total = 0n;
  for (const coin of sorted) {
    inputs.push(coin);
    total += coin.amount;
    const withChange = feeFor(inputs.length, 2);
    if (total >= amount + withChange) {
      const change = total - amount - withChange;
      if (change >= DUST_SATS) return { inputs, recipient: amount, change, fee: withChange };
      return { inputs, recipient: amount, change: 0n, fee: total - amount };
    }
    const exact = feeFor(inputs.length, 1);
    if (total >= amount + exact) return { inputs, recipient: amount, change: 0n, fee: total - amount };
  }
  refuse(409, "SEND_INSUFFICIENT_FUNDS", "Insufficient spendable Bitcoin to cover this payment and its network fee.");
}

/**
 * Builds, signs and keeps an approval: a PSBT over the wallet's coins that pays one output of
 * `role` (with `amount`, or with everything the coins hold when it is null) and returns change to
 * the account's first change key. A funding leg of a balance route names its route, never pays
 * more network fee than `feeLimit`, and never has a bound on its outputs.
 * @param {import("./app.mjs").Context} context
 * @param {{ address: string, role: "recipient" | "reserve_funding", amount: bigint | null, tierId: string, feeLimit?: bigint, routeId?: string }} order
 */
export function approvePsbt(context, order) {
  const wallet = walletOf(context);
  const registered = accountOf(wallet);
  if (registered === undefined) refuse(409, "SEND_DESCRIPTOR_UNAVAILABLE", "register the wallet's Bitcoin account first");
  const script = recipientScript(order.address);
  const chosen = plan(coinsOf(wallet), order.amount);
  if (order.feeLimit !== undefined && chosen.fee > order.feeLimit) {
    refuse(409, "SEND_INSUFFICIENT_FUNDS", "The funding transaction's network fee would exceed its authorised limit.");
  }

  const derivation = (/** @type {0 | 1} */ branch, /** @type {number} */ index) => {
    const output = accountOutput(registered.account, branch, index);
    return { output, entry: /** @type {[Uint8Array, { fingerprint: number, path: number[] }]} */ ([output.publicKey, { fingerprint: registered.fingerprint, path: accountKeyPath(branch, index) }]) };
  };
  const tx = new btc.Transaction();
  const inputs = chosen.inputs.map((coin) => {
    const { output, entry } = derivation(coin.branch, coin.index);
    tx.addInput({ txid: coin.txid, index: coin.vout, witnessUtxo: { script: output.script, amount: coin.amount }, bip32Derivation: [entry] });
    return {
      txid: coin.txid,
      vout: coin.vout,
      amountSats: Number(coin.amount),
      scriptPubkey: Buffer.from(output.script).toString("hex"),
      path: accountKeyPathText(coin.branch, coin.index),
    };
  });
  tx.addOutput({ script, amount: chosen.recipient });
  /** @type {Record<string, unknown> | undefined} */
  let change;
  if (chosen.change > 0n) {
    const { output, entry } = derivation(1, 0);
    tx.addOutput({ script: output.script, amount: chosen.change, bip32Derivation: [entry] });
    change = {
      address: output.address,
      amountSats: Number(chosen.change),
      path: accountKeyPathText(1, 0),
      scriptPubkey: Buffer.from(output.script).toString("hex"),
    };
  }
  const psbtBytes = tx.toPSBT();
  const approvalId = randomUUID();
  const paid = Number(chosen.recipient);
  /** @type {Record<string, any>} */
  const payload = {
    approvalVersion: 1,
    approvalId,
    walletId: wallet.walletId,
    network: "regtest",
    expiresAt: Math.floor(context.now / 1000) + APPROVAL_LIFETIME_SECONDS,
    psbtSha256: sha256Hex(Buffer.from(psbtBytes)),
    inputs,
    outputs: [{ role: order.role, address: order.address, amountSats: paid }],
    ...(change === undefined ? {} : { change }),
    minerFeeSats: Number(chosen.fee),
    policyVersion: Number(POLICY_VERSION),
    maximum: order.amount === null ? paid : 0,
    nonce: randomUUID(),
    serviceFeeSats: 0,
    totalDebitSats: paid + Number(chosen.fee),
    tierId: order.tierId,
  };
  const alteration = payloadAlterations.get(context.state);
  if (alteration !== undefined) {
    payloadAlterations.delete(context.state);
    payload[alteration.field] = alteration.value;
  }
  const payloadBytes = Buffer.from(JSON.stringify(payload), "utf8");
  const psbt = Buffer.from(psbtBytes).toString("base64");
  /** @type {Approval} */
  const approval = { walletId: wallet.walletId, payload, psbt, cancelled: false };
  if (order.routeId !== undefined) approval.routeId = order.routeId;
  approvalsOf(context.state).set(approvalId, approval);
  return {
    approvalId,
    psbt,
    envelope: { payloadBase64: payloadBytes.toString("base64"), signatureBase64: signEd25519(context.keys.sendAuthorization.privatePkcs8, payloadBytes) },
  };
}

/** @type {import("./app.mjs").Handler} */
function prepare(context) {
  const b = checkBody(
    context.body,
    { recipient: text(14, 100), tierId: isTierId, policyVersion: (v) => typeof v === "string" && /^[1-9][0-9]*$/.test(v) },
    { amountSats: positiveSats, maximum: (v) => v === true },
  );
  if ((b.amountSats === undefined) === (b.maximum === undefined)) {
    refuse(400, "INVALID_REQUEST", "send either \"amountSats\" or \"maximum\"");
  }
  if (b.policyVersion !== POLICY_VERSION) refuse(409, "SEND_QUOTE_CHANGED", "the fee policy changed");
  return approvePsbt(context, { address: b.recipient, role: "recipient", amount: b.maximum === true ? null : BigInt(b.amountSats), tierId: b.tierId });
}

/** @type {import("./app.mjs").Handler} */
function cancel(context) {
  checkBody(context.body ?? {}, {});
  const approval = approvalsOf(context.state).get(context.params?.id ?? "");
  if (approval === undefined || approval.walletId !== walletOf(context).walletId) refuse(404, "APPROVAL_NOT_FOUND", "no such approval");
  approval.cancelled = true;
  return { approvalId: context.params?.id, state: "CANCELLED" };
}

/** @type {import("./app.mjs").Handler} */
function alterPayload({ state, body }) {
  const b = checkBody(body, { field: text(1, 40), value: () => true });
  if (!isObject(b) || typeof b.field !== "string") refuse(400, "INVALID_REQUEST", "invalid member \"field\"");
  payloadAlterations.set(state, { field: b.field, value: b.value });
  return { field: b.field };
}

/** @type {Array<import("./app.mjs").Route>} */
export const noncustodialRoutes = [
  { method: "POST", path: "/api/bitcoin/noncustodial/prepare", auth: "full", handler: prepare },
  { method: "POST", path: "/api/bitcoin/noncustodial/approvals/{id}/cancel", auth: "full", handler: cancel },
];

/** @type {Array<import("./app.mjs").Route>} */
export const noncustodialControlRoutes = [{ method: "POST", path: "/standin/control/alter-approval", auth: "control", handler: alterPayload }];
