// @ts-check
// The wallet's registered BIP84 account on the stand-in's regtest chain: the registration is
// checked against the extended key it names, and the demo's confirmed coins are P2WPKH outputs
// invented for the account's receive addresses.

import { HDKey } from "@scure/bip32";
import * as btc from "@scure/btc-signer";
import { createHash } from "node:crypto";
import { refuse } from "./checks.mjs";
import { fundsOf } from "./demo-funds.mjs";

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

/** @type {WeakMap<import("./state.mjs").Wallet, RegisteredAccount>} */
const accounts = new WeakMap();

/** @param {import("./state.mjs").Wallet} wallet */
export function accountOf(wallet) {
  return accounts.get(wallet);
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
 * Checks and stores a registration: the network, the extended key of a depth-3 account, the two
 * descriptors with the key's origin, and the first receive and change addresses derived from it.
 * @param {import("./state.mjs").Wallet} wallet
 * @param {{ network: string, accountXpub: string, receiveDescriptor: string, changeDescriptor: string,
 *   firstReceiveAddress: string, firstChangeAddress: string }} body
 */
export function registerAccount(wallet, body) {
  if (body.network !== "regtest") refuse(409, "SEND_NETWORK_CHANGED", "the service runs on regtest");
  /** @type {HDKey} */
  let account;
  try {
    account = HDKey.fromExtendedKey(body.accountXpub, TEST_VERSIONS);
  } catch {
    refuse(400, "INVALID_REQUEST", "invalid member \"accountXpub\"");
  }
  if (account.depth !== 3 || account.index !== HARDENED || account.privateKey !== null) {
    refuse(400, "INVALID_REQUEST", "the extended key is not a BIP84 account key");
  }
  const origin = /^wpkh\(\[([0-9a-f]{8})\/84'\/1'\/0'\]([1-9A-HJ-NP-Za-km-z]+)\/0\/\*\)$/.exec(body.receiveDescriptor);
  if (origin === null || origin[2] !== body.accountXpub) refuse(400, "INVALID_REQUEST", "invalid member \"receiveDescriptor\"");
  const fingerprintHex = /** @type {string} */ (origin[1]);
  if (body.changeDescriptor !== `wpkh([${fingerprintHex}/${ACCOUNT_PATH}]${body.accountXpub}/1/*)`) {
    refuse(400, "INVALID_REQUEST", "invalid member \"changeDescriptor\"");
  }
  const receive = accountOutput(account, 0, 0).address;
  const change = accountOutput(account, 1, 0).address;
  if (body.firstReceiveAddress !== receive || body.firstChangeAddress !== change) {
    refuse(400, "INVALID_REQUEST", "the first addresses do not belong to the extended key");
  }
  accounts.set(wallet, {
    xpub: body.accountXpub,
    account,
    fingerprint: Number.parseInt(fingerprintHex, 16),
    fingerprintHex,
    firstReceiveAddress: receive,
    firstChangeAddress: change,
  });
  return { registered: true, network: "regtest" };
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
