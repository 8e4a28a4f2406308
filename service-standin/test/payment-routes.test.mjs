// @ts-check
import { HDKey } from "@scure/bip32";
import * as btc from "@scure/btc-signer";
import assert from "node:assert/strict";
import { createHash, createPublicKey, verify } from "node:crypto";
import { after, before, describe, it } from "node:test";
import { bindingHash } from "../src/canonical-json.mjs";
import { REGTEST, TEST_VERSIONS } from "../src/bitcoin-account.mjs";
import { matchPath } from "../src/app.mjs";
import { intentCanonicalText } from "../src/send-authorization-routes.mjs";
import { newWallet, signIn, startStandin } from "./support.mjs";

const RECIPIENT = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const PRIVATE = "velmo1py8lrrhap2j3xzcntlp2qgm7jyudhhm2t64f7x3";
/** A fixed seed: the account the wallet would derive from its recovery phrase. */
const SEED = Buffer.from("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "hex");

function walletAccount() {
  const master = HDKey.fromMasterSeed(SEED, TEST_VERSIONS);
  const account = master.derive("m/84'/1'/0'");
  const xpub = account.publicExtendedKey;
  const fingerprint = master.fingerprint.toString(16).padStart(8, "0");
  const address = (/** @type {number} */ branch) =>
    /** @type {string} */ (btc.p2wpkh(/** @type {Uint8Array} */ (account.deriveChild(branch).deriveChild(0).publicKey), REGTEST).address);
  return {
    master,
    registration: {
      network: "regtest",
      accountXpub: xpub,
      receiveDescriptor: `wpkh([${fingerprint}/84'/1'/0']${xpub}/0/*)`,
      changeDescriptor: `wpkh([${fingerprint}/84'/1'/0']${xpub}/1/*)`,
      firstReceiveAddress: address(0),
      firstChangeAddress: address(1),
    },
  };
}

describe("payment routes", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  /** @type {Record<string, string>} */
  let bearer;
  /** @type {string} */
  let walletId;
  const { master, registration } = walletAccount();
  before(async () => {
    s = await startStandin();
    const signed = await signIn(s, newWallet());
    bearer = { authorization: `Bearer ${signed.token}` };
    walletId = signed.walletId;
    await s.request("POST", "/standin/control/funds", { walletId, privateSats: "0", confirmedSats: "300000" });
  });
  after(() => s.close());

  /** @param {Record<string, unknown>} body */
  const prepare = (body) => s.request("POST", "/api/bitcoin/noncustodial/prepare", { recipient: RECIPIENT, tierId: "standard", policyVersion: "3", ...body }, bearer);

  it("matches path parameters segment by segment", () => {
    assert.deepEqual(matchPath("/a/{id}/cancel", "/a/x%2Fy/cancel"), { id: "x/y" });
    assert.equal(matchPath("/a/{id}/cancel", "/a//cancel"), null);
    assert.equal(matchPath("/a/{id}/cancel", "/a/b/c/cancel"), null);
    assert.deepEqual(matchPath("/a/b", "/a/b"), {});
  });

  it("refuses a registration whose addresses or descriptors do not belong to its key", async () => {
    for (const body of [
      { ...registration, firstChangeAddress: registration.firstReceiveAddress },
      { ...registration, changeDescriptor: registration.receiveDescriptor },
      { ...registration, network: "signet" },
    ]) {
      const reply = await s.request("POST", "/api/bitcoin/noncustodial/account", body, bearer);
      assert.notEqual(reply.status, 200);
    }
    const early = await prepare({ amountSats: "10000" });
    assert.equal(early.body.code, "SEND_DESCRIPTOR_UNAVAILABLE");
  });

  it("prepares a real PSBT the wallet's keys can sign, approved by a signed envelope", async () => {
    assert.equal((await s.request("POST", "/api/bitcoin/noncustodial/account", registration, bearer)).status, 200);
    const reply = await prepare({ amountSats: "150000" });
    assert.equal(reply.status, 200);
    const { approvalId, psbt, envelope } = reply.body;
    const payloadBytes = Buffer.from(envelope.payloadBase64, "base64");
    const key = createPublicKey({ key: Buffer.concat([Buffer.from("302a300506032b6570032100", "hex"), Buffer.from(s.keys.sendAuthorization.publicHex, "hex")]), format: "der", type: "spki" });
    assert.ok(verify(null, payloadBytes, key, Buffer.from(envelope.signatureBase64, "base64")));
    const payload = JSON.parse(payloadBytes.toString("utf8"));
    const psbtBytes = Buffer.from(psbt, "base64");
    assert.equal(payload.approvalId, approvalId);
    assert.equal(payload.walletId, walletId);
    assert.equal(payload.psbtSha256, createHash("sha256").update(psbtBytes).digest("hex"));
    assert.deepEqual(payload.outputs, [{ role: "recipient", address: RECIPIENT, amountSats: 150000 }]);
    assert.equal(payload.serviceFeeSats, 0);
    assert.equal(payload.change.address, registration.firstChangeAddress);

    const tx = btc.Transaction.fromPSBT(psbtBytes);
    let inputTotal = 0n;
    for (let i = 0; i < tx.inputsLength; i += 1) {
      const input = tx.getInput(i);
      const [[publicKey, { fingerprint, path }]] = /** @type {any} */ (input.bip32Derivation);
      assert.equal(fingerprint, master.fingerprint);
      const child = master.derive(`m/${path.map((/** @type {number} */ n) => (n >= 0x80000000 ? `${n - 0x80000000}'` : `${n}`)).join("/")}`);
      assert.deepEqual(Buffer.from(/** @type {Uint8Array} */ (child.publicKey)), Buffer.from(publicKey));
      assert.equal(payload.inputs[i].scriptPubkey, Buffer.from(/** @type {any} */ (input.witnessUtxo).script).toString("hex"));
      inputTotal += /** @type {any} */ (input.witnessUtxo).amount;
      tx.signIdx(/** @type {Uint8Array} */ (child.privateKey), i);
    }
    tx.finalize();
    let outputTotal = 0n;
    for (let i = 0; i < tx.outputsLength; i += 1) outputTotal += /** @type {bigint} */ (tx.getOutput(i).amount);
    assert.equal(inputTotal - outputTotal, BigInt(payload.minerFeeSats));
    assert.equal(payload.totalDebitSats, 150000 + payload.minerFeeSats);

    const preview = await s.request("POST", "/api/bitcoin/send-authorization/preview", { kind: "NONCUSTODIAL", approvalId, feePolicyVersion: "3" }, bearer);
    assert.equal(preview.status, 200);
    assert.equal(preview.body.bindingHash, bindingHash(preview.body.binding));
    assert.equal(preview.body.binding.psbtSha256, payload.psbtSha256);
    assert.deepEqual(preview.body.binding.outputs, payload.outputs);
    assert.equal(preview.body.binding.networkFeeSats, String(payload.minerFeeSats));

    const cancelled = await s.request("POST", `/api/bitcoin/noncustodial/approvals/${encodeURIComponent(approvalId)}/cancel`, {}, bearer);
    assert.equal(cancelled.status, 200);
    const late = await s.request("POST", "/api/bitcoin/send-authorization/preview", { kind: "NONCUSTODIAL", approvalId, feePolicyVersion: "3" }, bearer);
    assert.equal(late.body.code, "APPROVAL_CANCELLED");
  });

  it("prepares the maximum without change and refuses what the coins cannot cover", async () => {
    const maximum = await prepare({ maximum: true });
    assert.equal(maximum.status, 200);
    const payload = JSON.parse(Buffer.from(maximum.body.envelope.payloadBase64, "base64").toString("utf8"));
    assert.equal(payload.change, undefined);
    assert.equal(payload.maximum, payload.outputs[0].amountSats);
    assert.equal(payload.outputs[0].amountSats + payload.minerFeeSats, 300000);
    const tooMuch = await prepare({ amountSats: "300000" });
    assert.equal(tooMuch.status, 409);
    assert.equal(tooMuch.body.code, "SEND_INSUFFICIENT_FUNDS");
    assert.match(tooMuch.body.error, /^Insufficient spendable Bitcoin/);
  });

  it("answers a private binding with the intent's digest and cancels its challenge", async () => {
    await s.request("POST", "/standin/control/funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    const intent = {
      protocolVersion: 1, network: "velmorant-test", senderWalletId: walletId, recipient: PRIVATE, amountSats: "100000", feeBps: 100,
      tierId: "standard", completionDelaySeconds: 86400, timingText: "Velmorant Private settlement", internalFeeEnabled: true,
      serviceFeeSats: "1000", feeRateGbpMinorPerBtc: "5200000", feeExemptionRevision: "1", feeExempt: false, feePolicyVersion: "3",
      paymentIntentId: "5b0e4c0a-5d0b-4f4e-9a40-1c1e0c1d2e3f", nonce: "0d7f3c9e-8a4b-4c2d-9e1f-2a3b4c5d6e7f",
      issuedAt: "2026-12-16T12:00:00.000Z", expiresAt: "2026-12-16T12:15:00.000Z",
    };
    const reply = await s.request("POST", "/api/bitcoin/send-authorization/preview", { kind: "PRIVATE", intent, feePolicyVersion: "3" }, bearer);
    assert.equal(reply.status, 200);
    const { binding } = reply.body;
    assert.equal(binding.kind, "private");
    assert.equal(binding.networkFeeSats, "0");
    assert.equal(binding.totalDebitSats, "101000");
    assert.equal(binding.intentDigest, createHash("sha256").update(intentCanonicalText(intent)).digest("hex"));
    assert.equal(intentCanonicalText(intent).split("\n")[6], "fee_exemption_revision=1");
    const wrongFee = await s.request("POST", "/api/bitcoin/send-authorization/preview", { kind: "PRIVATE", intent: { ...intent, serviceFeeSats: "999" }, feePolicyVersion: "3" }, bearer);
    assert.equal(wrongFee.body.code, "SEND_QUOTE_CHANGED");
    // A control character in any text member is refused: with a line feed two intents would
    // share one canonical text.
    for (const [member, value] of [
      ["paymentIntentId", `${intent.paymentIntentId}\nnonce=N-1`],
      ["nonce", `${intent.nonce}\r`],
      ["issuedAt", `${intent.issuedAt}\u0000`],
      ["expiresAt", `\t${intent.expiresAt}`],
      ["timingText", "Velmorant Private\u007fsettlement"],
      ["tierId", "standard\u001f"],
      ["senderWalletId", `${walletId}\n`],
    ]) {
      const refused = await s.request("POST", "/api/bitcoin/send-authorization/preview", { kind: "PRIVATE", intent: { ...intent, [member]: value }, feePolicyVersion: "3" }, bearer);
      assert.equal(refused.status, 400, member);
    }
    const cancel = await s.request("POST", `/api/bitcoin/send-authorization/${reply.body.challengeId}/cancel`, {}, bearer);
    assert.equal(cancel.status, 200);
    assert.equal((await s.request("POST", "/api/bitcoin/send-authorization/not-issued/cancel", {}, bearer)).status, 404);
  });

  it("answers a requested send error once, and a stale quote under the earlier policy", async () => {
    await s.request("POST", "/standin/control/send-error", { code: "SEND_READINESS_UNAVAILABLE", message: "the Bitcoin node is unavailable", status: 503 });
    const body = { destination: RECIPIENT, amountSats: "10000", tierId: "standard", jointFundingVersion: 1 };
    const failed = await s.request("POST", "/api/balance-routing/preview", body, bearer);
    assert.equal(failed.status, 503);
    assert.equal(failed.body.code, "SEND_READINESS_UNAVAILABLE");
    assert.equal((await s.request("POST", "/api/balance-routing/preview", body, bearer)).status, 200);
    await s.request("POST", "/standin/control/stale-quote", {});
    assert.equal((await s.request("POST", "/api/balance-routing/preview", body, bearer)).body.policyVersion, "2");
  });

  it("reports the demo balances in the summary and the on-chain balance, and rates with their time on mainnet only", async () => {
    await s.request("POST", "/standin/control/funds", { walletId, privateSats: "1234", confirmedSats: "5678" });
    const summary = (await s.request("GET", "/api/wallet/summary", undefined, bearer)).body;
    // each card's pair of members describes one amount of the ledger
    assert.deepEqual(
      [summary.availableSats, summary.privateBalance, summary.confirmedDepositSats, summary.btcBalance, summary.pendingSats, summary.pendingBalance],
      ["1234", 0.00001234, "5678", 0.00005678, "0", 0],
    );
    assert.equal((await s.request("GET", "/api/bitcoin/balance", undefined, bearer)).body.availableSats, "5678");
    // regtest coins have no monetary value: no rate; a mainnet service quotes every currency
    assert.deepEqual((await s.request("GET", "/api/market/btc-rates")).body, { rates: [] });
    await s.request("POST", "/standin/control/bitcoin-status", { preset: "non-production" });
    assert.deepEqual((await s.request("GET", "/api/market/btc-rates")).body, { rates: [] });
    await s.request("POST", "/standin/control/bitcoin-status", { preset: "mainnet" });
    try {
      const rates = (await s.request("GET", "/api/market/btc-rates")).body.rates;
      assert.equal(rates.length, 13);
      assert.ok(rates.every((/** @type {any} */ rate) => typeof rate.timestamp === "string" && rate.stale === false));
    } finally {
      await s.request("POST", "/standin/control/bitcoin-status", { preset: "healthy" });
    }
  });
});
