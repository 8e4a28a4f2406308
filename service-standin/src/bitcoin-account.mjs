// @ts-check
// The wallet's registered BIP84 account on the stand-in's regtest chain, and the demo's confirmed
// coins: P2WPKH outputs invented for the account's receive addresses.

import { HDKey } from "@scure/bip32";
import * as btc from "@scure/btc-signer";
import { createHash } from "node:crypto";
import { refuse } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";
import { registeredAccountOf } from "./network-routes.mjs";

/** The regtest address and key encodings. */
export const REGTEST = Object.freeze({ bech32: "bcrt", pubKeyHash: 0x6f, scriptHash: 0xc4, wif: 0xef });
/** BIP32 version bytes of test-network extended keys (tpub / tprv). */
export const TEST_VERSIONS = Object.freeze({ public: 0x043587cf, private: 0x04358394 });
/** The account path of the BIP84 test-network account, hardened steps marked. */
export const ACCOUNT_PATH = "84'/1'/0'";
const HARDENED = 0x80000000;

/**
 * @typedef {{ xpub: string, account: HDKey, fingerprint: number, fingerprintHex: string,
 *   firstReceiveAddress: string, firstChangeAddress: string }} RegisteredAccount
 * @typedef {{ txid: string, vout: number, amount: bigint, branch: 0 | 1, index: number }} Coin
 */

/**
 * The account the wallet registered (network-routes.mjs checks the registration), with its master
 * fingerprint from the descriptor's key origin; undefined before a registration.
 * @param {import("./state.mjs").State} state @param {import("./state.mjs").Wallet} wallet
 * @returns {RegisteredAccount | undefined}
 */
export function accountOf(state, wallet) {
  const registered = registeredAccountOf(state, wallet.walletId);
  if (registered === undefined) return undefined;
  const origin = /^wpkh\(\[([0-9a-f]{8})\/84'\/1'\/0'\]/.exec(registered.receiveDescriptor ?? "");
  if (origin === null) refuse(409, "SEND_DESCRIPTOR_UNAVAILABLE", "the registered descriptor carries no key origin");
  const fingerprintHex = /** @type {string} */ (origin[1]);
  return {
    xpub: /** @type {string} */ (registered.accountXpub),
    account: HDKey.fromExtendedKey(/** @type {string} */ (registered.accountXpub), TEST_VERSIONS),
    fingerprint: Number.parseInt(fingerprintHex, 16),
    fingerprintHex,
    firstReceiveAddress: /** @type {string} */ (registered.firstReceiveAddress),
    firstChangeAddress: /** @type {string} */ (registered.firstChangeAddress),
  };
}

/** The P2WPKH output of one account key. @param {HDKey} account @param {0 | 1} branch @param {number} index */
export function accountOutput(account, branch, index) {
  const key = account.deriveChild(branch).deriveChild(index);
  const publicKey = /** @type {Uint8Array} */ (key.publicKey);
  const payment = btc.p2wpkh(publicKey, REGTEST);
  return { publicKey, script: payment.script, address: /** @type {string} */ (payment.address) };
}

/** The full BIP32 path of an account key, for PSBT derivations. @param {0 | 1} branch @param {number} index */
export function accountKeyPath(branch, index) {
  return [84 + HARDENED, 1 + HARDENED, HARDENED, branch, index];
}

/** @param {0 | 1} branch @param {number} index */
export function accountKeyPathText(branch, index) {
  return `m/${ACCOUNT_PATH}/${branch}/${index}`;
}

/**
 * The wallet's confirmed coins: its demo mainnet funds split over receive keys 0 and 1 (a third on
 * the second key), with transaction ids that depend on the wallet and the amounts only.
 * @param {import("./state.mjs").Wallet} wallet
 * @returns {Coin[]}
 */
export function coinsOf(wallet) {
  const total = fundsOf(wallet).confirmedSats;
  const second = total / 3n;
  /** @type {Coin[]} */
  const coins = [];
  for (const [index, amount] of /** @type {Array<[number, bigint]>} */ ([[0, total - second], [1, second]])) {
    if (amount <= 0n) continue;
    const txid = createHash("sha256").update(`velmorant-standin-coin:${wallet.walletId}:${index}:${amount}`).digest("hex");
    coins.push({ txid, vout: index, amount, branch: 0, index });
  }
  return coins;
}
