// @ts-check
// The Bitcoin status and its control, the announcement with its entity tag, service-issued
// receive addresses and the registration of a wallet's own account, over HTTP.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { HDKey } from "@scure/bip32";
import { p2wpkh } from "@scure/btc-signer";
import { newWallet, signIn, startStandin } from "./support.mjs";

const REGTEST = { bech32: "bcrt", pubKeyHash: 0x6f, scriptHash: 0xc4, wif: 0xef };
const TPUB = { private: 0x04358394, public: 0x043587cf };

/** A BIP84 account on the test networks as the wallet reports it, from a fixed seed. */
function account() {
  const master = HDKey.fromMasterSeed(new Uint8Array(32).fill(7), TPUB);
  const key = master.derive("m/84'/1'/0'");
  const xpub = key.publicExtendedKey;
  const origin = `[${master.fingerprint.toString(16).padStart(8, "0")}/84'/1'/0']`;
  const first = (/** @type {number} */ chain) =>
    /** @type {string} */ (p2wpkh(/** @type {Uint8Array} */ (key.deriveChild(chain).deriveChild(0).publicKey), REGTEST).address);
  return {
    network: "regtest",
    accountXpub: xpub,
    receiveDescriptor: `wpkh(${origin}${xpub}/0/*)`,
    changeDescriptor: `wpkh(${origin}${xpub}/1/*)`,
    firstReceiveAddress: first(0),
    firstChangeAddress: first(1),
  };
}

describe("network routes", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  before(async () => {
    s = await startStandin();
  });
  after(() => s.close());

  it("answers the status of each named state, member overrides and a failing answer; a reset restores it", async () => {
    const status = async () => (await s.request("GET", "/api/bitcoin/status")).body;
    assert.deepEqual((await status()).configuredNetwork, "regtest");
    for (const [preset, expected] of /** @type {const} */ ([
      ["unavailable", { available: false, verificationProgress: 0.5 }],
      ["catching-up", { configuredNetwork: "mainnet", chain: "mainnet", chainCurrent: false }],
      ["non-production", { configuredNetwork: "signet", chain: "signet", available: true }],
      ["mismatched", { configuredNetwork: "signet", chain: "regtest" }],
    ])) {
      assert.equal((await s.request("POST", "/standin/control/bitcoin-status", { preset })).status, 200);
      assert.deepEqual({ ...(await status()), ...expected }, await status());
    }
    await s.request("POST", "/standin/control/bitcoin-status", { preset: "mainnet", blocks: 7 });
    assert.equal((await status()).blocks, 7);
    await s.request("POST", "/standin/control/bitcoin-status", { failing: true });
    assert.equal((await s.request("GET", "/api/bitcoin/status")).status, 503);
    assert.equal((await s.request("POST", "/standin/control/bitcoin-status", { preset: "bogus" })).status, 400);
    await s.request("POST", "/standin/control/reset", {});
    assert.equal((await status()).chain, "regtest");
  });

  it("serves the announcement with its entity tag, 304 for that tag, and JSON null when none is live", async () => {
    const get = (/** @type {Record<string, string>} */ headers = {}) => s.request("GET", "/api/wallet/announcement?locale=fr-CA", undefined, headers);
    const none = await get();
    assert.equal(none.status, 200);
    assert.equal(none.body, null);
    await s.request("POST", "/standin/control/announcement", { announcement: { version: 2, state: "live", message: "Hello" } });
    const live = await get();
    assert.deepEqual(live.body, { version: 2, state: "live", message: "Hello" });
    const etag = live.headers.get("etag");
    assert.match(etag ?? "", /^"[0-9a-f]{16}"$/);
    const same = await get({ "if-none-match": /** @type {string} */ (etag) });
    assert.equal(same.status, 304);
    assert.equal((await get({ "if-none-match": '"other"' })).status, 200);
    await s.request("POST", "/standin/control/announcement", { announcement: null });
    assert.equal((await get({ "if-none-match": /** @type {string} */ (etag) })).body, null);
    assert.equal((await s.request("GET", "/api/wallet/announcement")).status, 400);
  });

  it("issues receive addresses and registers only an account whose addresses it derives", async () => {
    await s.request("POST", "/standin/control/reset", {});
    const { token, walletId } = await signIn(s, newWallet());
    const auth = { authorization: `Bearer ${token}` };
    const issued = await s.request("POST", "/api/bitcoin/receive/address", {}, auth);
    assert.equal(issued.status, 200);
    assert.match(issued.body.address, /^bcrt1q[0-9a-z]{38}$/);
    assert.notEqual((await s.request("POST", "/api/bitcoin/receive/address", {}, auth)).body.address, issued.body.address);

    const body = account();
    assert.equal((await s.request("POST", "/api/bitcoin/noncustodial/account", body)).status, 401);
    assert.equal((await s.request("POST", "/api/bitcoin/noncustodial/account", body, auth)).body.registered, true);
    for (const change of [
      { firstReceiveAddress: body.firstChangeAddress },
      { network: "signet" },
      { accountXpub: "tpubnotakey" },
      { changeDescriptor: body.receiveDescriptor },
      { receiveDescriptor: `wpkh(${body.accountXpub}/0/*)` },
      { changeDescriptor: body.changeDescriptor.replace("/84'/1'/", "/84'/0'/") },
    ]) {
      assert.equal((await s.request("POST", "/api/bitcoin/noncustodial/account", { ...body, ...change }, auth)).status, 400, JSON.stringify(change));
    }
    // A refused registration keeps none of itself; the accepted one stays.
    assert.deepEqual((await s.request("GET", "/standin/control/network")).body.accounts, { [walletId]: body });
    await s.request("POST", "/standin/control/bitcoin-status", { preset: "unavailable" });
    assert.equal((await s.request("POST", "/api/bitcoin/receive/address", {}, auth)).status, 503);
  });
});
