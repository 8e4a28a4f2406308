// @ts-check
// A stand-in on an ephemeral loopback port, and a wallet with real Ed25519 keys that talks to it.

import { generateKeyPairSync, sign } from "node:crypto";
import { createServer } from "node:http";
import { p2wpkh } from "@scure/btc-signer";
import { createStandin } from "../src/app.mjs";
import { REGTEST } from "../src/bitcoin-account.mjs";
import { identityAddress } from "../src/identity-address.mjs";
import { generateKeys } from "../src/keys.mjs";

/** @param {{ control?: boolean, demoFunds?: boolean }} [options] */
export async function startStandin({ control = true, demoFunds = false } = {}) {
  const keys = generateKeys();
  /** @type {string[]} what the stand-in said on standard output */
  const announced = [];
  const standin = createStandin({ keys, control, demoFunds, announce: (line) => announced.push(line) });
  const server = createServer(standin.listener);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(undefined)));
  const address = server.address();
  const port = typeof address === "object" && address !== null ? address.port : 0;
  const base = `http://127.0.0.1:${port}`;

  /**
   * @param {string} method
   * @param {string} path
   * @param {unknown} [body]
   * @param {Record<string, string>} [headers]
   */
  async function request(method, path, body, headers = {}) {
    const init = /** @type {RequestInit} */ ({ method, headers: { ...headers } });
    if (body !== undefined) {
      init.body = typeof body === "string" ? body : JSON.stringify(body);
      /** @type {Record<string, string>} */ (init.headers)["content-type"] ??= "application/json";
    }
    const reply = await fetch(`${base}${path}`, init);
    const text = await reply.text();
    /** @type {any} */
    let json = null;
    try {
      json = JSON.parse(text);
    } catch {
      json = text;
    }
    return { status: reply.status, headers: reply.headers, body: json };
  }

  return {
    keys,
    standin,
    announced,
    base,
    request,
    async close() {
      standin.closeHanging();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(() => resolve(undefined)));
    },
  };
}

function keyPair() {
  const { privateKey, publicKey } = generateKeyPairSync("ed25519");
  const raw = publicKey.export({ format: "der", type: "spki" }).subarray(12);
  return {
    publicKey: raw.toString("base64"),
    /** @param {string | Buffer} message */
    sign: (message) => sign(null, Buffer.from(message), privateKey).toString("base64"),
  };
}

/** A wallet as the native side would present it: three key pairs and the identity address. */
export function newWallet() {
  const identity = keyPair();
  const transaction = keyPair();
  const device = keyPair();
  return {
    identity,
    transaction,
    device,
    address: identityAddress(Buffer.from(identity.publicKey, "base64")),
    /** The ids the service gave at the first registration. */
    ids: { walletId: "", deviceId: "" },
    registration() {
      return {
        pseudonym: "Test Wallet",
        velmorantAddress: this.address,
        walletIdentityPublicKey: identity.publicKey,
        transactionPublicKey: transaction.publicKey,
        devicePublicKey: device.publicKey,
      };
    },
  };
}

/**
 * Registers a wallet and signs in with its device key; answers ids and the token.
 * @param {Awaited<ReturnType<typeof startStandin>>} s
 * @param {ReturnType<typeof newWallet>} wallet
 * @param {Record<string, string>} [factor]
 */
export async function signIn(s, wallet, factor = {}) {
  const registered = await s.request("POST", "/api/auth/register", wallet.registration());
  if (registered.status === 200) Object.assign(wallet.ids, registered.body);
  const { walletId, deviceId } = wallet.ids;
  const issued = await s.request("POST", "/api/auth/challenge", { deviceId });
  const auth = await s.request("POST", "/api/auth/authenticate", {
    challengeId: issued.body.challengeId,
    challenge: issued.body.challenge,
    signature: wallet.device.sign(issued.body.challenge),
    ...factor,
  });
  return { walletId, deviceId, auth, token: auth.body.accessToken };
}

/**
 * Registers the BIP84 test account of a master key for the session: its extended key, the two
 * descriptors with the key's origin and the first receive and change addresses.
 * @param {Awaited<ReturnType<typeof startStandin>>} s
 * @param {Record<string, string>} bearer
 * @param {import("@scure/bip32").HDKey} master
 */
export async function registerAccount(s, bearer, master) {
  const account = master.derive("m/84'/1'/0'");
  const xpub = account.publicExtendedKey;
  const fingerprint = master.fingerprint.toString(16).padStart(8, "0");
  const address = (/** @type {number} */ branch) => p2wpkh(/** @type {Uint8Array} */ (account.deriveChild(branch).deriveChild(0).publicKey), REGTEST).address;
  return s.request("POST", "/api/bitcoin/noncustodial/account", {
    network: "regtest",
    accountXpub: xpub,
    receiveDescriptor: `wpkh([${fingerprint}/84'/1'/0']${xpub}/0/*)`,
    changeDescriptor: `wpkh([${fingerprint}/84'/1'/0']${xpub}/1/*)`,
    firstReceiveAddress: address(0),
    firstChangeAddress: address(1),
  }, bearer);
}
