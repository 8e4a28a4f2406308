// @ts-check
// The wallet's registered BIP84 account: the registration is checked against the extended key it
// names and kept (one per wallet) for the receive screen and, on the stand-in's regtest chain, for
// client-signed payments, whose confirmed coins are P2WPKH outputs invented for the account's
// receive addresses.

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

/** @typedef {{ bech32: string, pubKeyHash: number, scriptHash: number, wif: number }} BtcNetwork */

/** Each network's address encodings, extended public key version and BIP84 coin type. */
export const NETWORKS = Object.freeze({
  mainnet: { encoding: { bech32: "bc", pubKeyHash: 0x00, scriptHash: 0x05, wif: 0x80 }, xpubVersion: 0x0488b21e, coinType: 0 },
  signet: { encoding: { bech32: "tb", pubKeyHash: 0x6f, scriptHash: 0xc4, wif: 0xef }, xpubVersion: TEST_VERSIONS.public, coinType: 1 },
  regtest: { encoding: REGTEST, xpubVersion: TEST_VERSIONS.public, coinType: 1 },
});
/** @typedef {keyof typeof NETWORKS} NetworkName */

/**
 * @typedef {{ network: string, accountXpub: string, receiveDescriptor: string, changeDescriptor: string,
 *   firstReceiveAddress: string, firstChangeAddress: string }} AccountRegistration
 * @typedef {{ registration: AccountRegistration, account: HDKey, fingerprint: number }} RegisteredAccount
 * @typedef {{ txid: string, vout: number, amount: bigint, branch: 0 | 1, index: number }} Coin
 */

/** @type {WeakMap<import("./state.mjs").Wallet, RegisteredAccount>} */
const accounts = new WeakMap();

/** The wallet's registered account on any network. @param {import("./state.mjs").Wallet} wallet */
export function registrationOf(wallet) {
  return accounts.get(wallet);
}

/** The wallet's registered account when it is on the regtest chain, where it funds payments. @param {import("./state.mjs").Wallet} wallet */
export function accountOf(wallet) {
  const registered = accounts.get(wallet);
  return registered?.registration.network === "regtest" ? registered : undefined;
}

/** The P2WPKH address of a public key on a network. @param {Uint8Array} publicKey @param {NetworkName} network */
export function addressOf(publicKey, network) {
  return /** @type {string} */ (btc.p2wpkh(publicKey, NETWORKS[network].encoding).address);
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
 * Checks and keeps a registration for the configured network: the extended key of a depth-3
 * account, the two descriptors with the key's origin, and the first receive and change addresses
 * derived from it. A later registration replaces the earlier one.
 * @param {import("./state.mjs").Wallet} wallet
 * @param {AccountRegistration} body
 * @param {NetworkName} network
 */
export function registerAccount(wallet, body, network) {
  const { xpubVersion, coinType } = NETWORKS[network];
  /** @type {HDKey} */
  let account;
  try {
    account = HDKey.fromExtendedKey(body.accountXpub, { private: 0, public: xpubVersion });
  } catch {
    refuse(400, "INVALID_ACCOUNT", "the account key is not an extended public key of this network");
  }
  if (account.depth !== 3 || account.index !== HARDENED || account.privateKey !== null) {
    refuse(400, "INVALID_ACCOUNT", "the extended key is not a BIP84 account key");
  }
  const derived = (/** @type {0 | 1} */ branch) => addressOf(/** @type {Uint8Array} */ (account.deriveChild(branch).deriveChild(0).publicKey), network);
  if (body.firstReceiveAddress !== derived(0) || body.firstChangeAddress !== derived(1)) {
    refuse(400, "INVALID_ACCOUNT", "the first addresses do not belong to the account key");
  }
  const origin = /^wpkh\(\[([0-9a-f]{8})\//.exec(body.receiveDescriptor);
  const descriptor = (/** @type {string} */ fingerprint, /** @type {0 | 1} */ branch) =>
    `wpkh([${fingerprint}/84'/${coinType}'/0']${body.accountXpub}/${branch}/*)`;
  if (origin === null || body.receiveDescriptor !== descriptor(/** @type {string} */ (origin[1]), 0) ||
      body.changeDescriptor !== descriptor(/** @type {string} */ (origin[1]), 1)) {
    refuse(400, "INVALID_ACCOUNT", "the descriptors do not name the account key with its origin");
  }
  accounts.set(wallet, { registration: { ...body }, account, fingerprint: Number.parseInt(/** @type {string} */ (origin[1]), 16) });
}

/**
 * The transaction id of a wallet's confirmed coin on receive key `index`: it depends on the
 * wallet and the amount only.
 * @param {import("./state.mjs").Wallet} wallet @param {number} index @param {bigint} amount
 */
export function coinTxid(wallet, index, amount) {
  return createHash("sha256").update(`velmorant-standin-coin:${wallet.walletId}:${index}:${amount}`).digest("hex");
}

/**
 * The wallet's confirmed coins: its demo mainnet funds split over receive keys 0 and 1 (a third on
 * the second key), or all on key 0 for the demo's deposit.
 * @param {import("./state.mjs").Wallet} wallet
 * @returns {Coin[]}
 */
export function coinsOf(wallet) {
  const funds = fundsOf(wallet);
  const total = funds.confirmedSats;
  const second = funds.oneCoin ? 0n : total / 3n;
  /** @type {Coin[]} */
  const coins = [];
  for (const [index, amount] of /** @type {Array<[number, bigint]>} */ ([[0, total - second], [1, second]])) {
    if (amount <= 0n) continue;
    coins.push({ txid: coinTxid(wallet, index, amount), vout: index, amount, branch: 0, index });
  }
  return coins;
}
