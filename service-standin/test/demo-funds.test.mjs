// @ts-check
import { HDKey } from "@scure/bip32";
import * as btc from "@scure/btc-signer";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { TEST_VERSIONS } from "../src/bitcoin-account.mjs";
import { newWallet, registerAccount, signIn, startStandin } from "./support.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const SEED = Buffer.from("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "hex");
const RECIPIENT = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";

/** @param {Awaited<ReturnType<typeof startStandin>>} s @param {Record<string, string>} bearer */
async function holdings(s, bearer) {
  const summary = (await s.request("GET", "/api/wallet/summary", undefined, bearer)).body;
  const balance = (await s.request("GET", "/api/bitcoin/balance", undefined, bearer)).body;
  const activity = (await s.request("GET", "/api/activity?sort=highest", undefined, bearer)).body;
  return { privateBalance: summary.privateBalance, availableSats: summary.availableSats, confirmedSats: balance.availableSats, activity };
}

describe("demo funds", () => {
  it("credits each new wallet once: Private balance, one confirmed coin on the first receive address, two deposits", async () => {
    const s = await startStandin({ demoFunds: true });
    try {
      const wallet = newWallet();
      const signed = await signIn(s, wallet);
      const bearer = { authorization: `Bearer ${signed.token}` };
      const held = await holdings(s, bearer);
      assert.equal(held.privateBalance, 0.05);
      assert.equal(held.availableSats, "5000000");
      assert.equal(held.confirmedSats, "2000000");
      assert.deepEqual(
        held.activity.items.map((/** @type {any} */ e) => [e.title, e.type, e.direction, e.transactionType, e.status, e.amountSats]),
        [
          ["Private transfer", "received", "incoming", "private", "completed", "5000000"],
          ["Regtest deposit", "received", "incoming", "external-bitcoin", "confirmed", "2000000"],
        ],
      );
      assert.deepEqual(s.announced, [
        `Demo funds: wallet "Test Wallet" (id ${signed.walletId}) received 0.05000000 regtest BTC in its Private balance and 0.02000000 regtest BTC, confirmed, on its first receive address.`,
      ]);

      // Registering again (the page does on every start) and signing in again credit nothing more.
      assert.equal((await s.request("POST", "/api/auth/register", wallet.registration())).status, 409);
      const again = await signIn(s, wallet);
      const heldAgain = await holdings(s, { authorization: `Bearer ${again.token}` });
      assert.deepEqual([heldAgain.availableSats, heldAgain.confirmedSats, heldAgain.activity.total], ["5000000", "2000000", 2]);
      assert.equal(s.announced.length, 1);

      // A payment from the confirmed coin spends the one output on receive key 0, whose txid the deposit names.
      const master = HDKey.fromMasterSeed(SEED, TEST_VERSIONS);
      assert.equal((await registerAccount(s, bearer, master)).status, 200);
      const prepared = await s.request("POST", "/api/bitcoin/noncustodial/prepare", { recipient: RECIPIENT, tierId: "standard", policyVersion: "3", amountSats: "100000" }, bearer);
      assert.equal(prepared.status, 200, JSON.stringify(prepared.body));
      const tx = btc.Transaction.fromPSBT(Buffer.from(prepared.body.psbt, "base64"));
      assert.equal(tx.inputsLength, 1);
      const input = tx.getInput(0);
      assert.equal(input.witnessUtxo?.amount, 2_000_000n);
      const deposit = held.activity.items.find((/** @type {any} */ e) => e.title === "Regtest deposit");
      assert.equal(deposit.description, `TXID ${Buffer.from(/** @type {Uint8Array} */ (input.txid)).toString("hex")} · 1 confirmation`);
      const firstReceive = btc.p2wpkh(/** @type {Uint8Array} */ (master.derive("m/84'/1'/0'/0/0").publicKey), { bech32: "bcrt", pubKeyHash: 0x6f, scriptHash: 0xc4, wif: 0xef });
      assert.deepEqual(input.witnessUtxo?.script, firstReceive.script);

      // Every new wallet gets its own.
      const other = await signIn(s, newWallet());
      assert.equal((await holdings(s, { authorization: `Bearer ${other.token}` })).availableSats, "5000000");
      assert.equal(s.announced.length, 2);

      // The name is the page's text: what could steer a terminal (a line break, an escape
      // sequence, a direction override) is not written as it is.
      const named = newWallet();
      const registered = await s.request("POST", "/api/auth/register", { ...named.registration(), pseudonym: "Ann\u001b[2J\nB\u202eob \"x\"" });
      assert.equal(registered.status, 200, JSON.stringify(registered.body));
      assert.match(s.announced[2] ?? "", /^Demo funds: wallet "Ann\uFFFD\[2J\uFFFDB\uFFFDob \\"x\\"" \(id [^)]+\) received 0\.05000000 regtest BTC/);
    } finally {
      await s.close();
    }
  });

  it("gives nothing without the demo; the control switch turns it on, and a reset back to how the stand-in started", async () => {
    const s = await startStandin();
    try {
      const plain = await signIn(s, newWallet());
      const held = await holdings(s, { authorization: `Bearer ${plain.token}` });
      assert.deepEqual([held.availableSats, held.confirmedSats, held.activity.total], ["0", "0", 0]);

      assert.deepEqual((await s.request("POST", "/standin/control/demo-funds", { enabled: true })).body, { enabled: true });
      const funded = await signIn(s, newWallet());
      assert.equal((await holdings(s, { authorization: `Bearer ${funded.token}` })).availableSats, "5000000");

      await s.request("POST", "/standin/control/reset", {});
      const after = await signIn(s, newWallet());
      assert.equal((await holdings(s, { authorization: `Bearer ${after.token}` })).availableSats, "0");
      assert.equal((await s.request("POST", "/standin/control/demo-funds", { enabled: "yes" })).status, 400);
      assert.equal(s.announced.length, 1);
    } finally {
      await s.close();
    }
  });

  it("is said on the process's standard output with --demo", async () => {
    const probe = createServer();
    await new Promise((resolve) => probe.listen(0, "127.0.0.1", () => resolve(undefined)));
    const address = probe.address();
    const port = typeof address === "object" && address !== null ? address.port : 0;
    await new Promise((resolve) => probe.close(() => resolve(undefined)));
    const keyFile = join(mkdtempSync(join(tmpdir(), "standin-")), "keys.json");
    const child = spawn(process.execPath, [join(here, "../server.mjs"), "--keys", keyFile, "--port", String(port), "--demo"], { stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    const said = (/** @type {RegExp} */ pattern) =>
      new Promise((resolve, reject) => {
        const check = () => {
          if (pattern.test(stdout)) resolve(undefined);
        };
        check();
        child.stdout.on("data", check);
        child.on("exit", () => reject(new Error(`the stand-in ended; it said: ${stdout}`)));
      });
    child.stdout.on("data", (chunk) => (stdout += chunk));
    try {
      await said(/^Stand-in wallet service .*; demo funds for each new wallet\n/);
      const wallet = newWallet();
      const registered = await fetch(`http://127.0.0.1:${port}/api/auth/register`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(wallet.registration()),
      });
      const { walletId } = /** @type {{ walletId: string }} */ (await registered.json());
      await said(new RegExp(`^Demo funds: wallet "Test Wallet" \\(id ${walletId}\\) received 0\\.05000000 regtest BTC in its Private balance`, "m"));
    } finally {
      child.kill("SIGTERM");
    }
  });
});
