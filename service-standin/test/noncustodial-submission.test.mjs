// @ts-check
import { HDKey } from "@scure/bip32";
import * as btc from "@scure/btc-signer";
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { TEST_VERSIONS } from "../src/bitcoin-account.mjs";
import { newWallet, registerAccount, signIn, startStandin } from "./support.mjs";

const RECIPIENT = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const SEED = Buffer.from("1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100", "hex");

describe("client-signed submission", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  /** @type {Record<string, string>} */
  let bearer;
  /** @type {string} */
  let walletId;
  const master = HDKey.fromMasterSeed(SEED, TEST_VERSIONS);

  before(async () => {
    s = await startStandin();
    const signed = await signIn(s, newWallet());
    bearer = { authorization: `Bearer ${signed.token}` };
    walletId = signed.walletId;
    await s.request("POST", "/standin/control/funds", { walletId, privateSats: "0", confirmedSats: "400000" });
    const registered = await registerAccount(s, bearer, master);
    assert.equal(registered.status, 200, JSON.stringify(registered.body));
  });
  after(() => s.close());

  /** An approval, its send authorization, and the PSBT signed by the account's keys (or not at all). */
  async function approved(sign = true) {
    const prepared = (await s.request("POST", "/api/bitcoin/noncustodial/prepare", { recipient: RECIPIENT, tierId: "standard", policyVersion: "3", amountSats: "100000" }, bearer)).body;
    const preview = (await s.request("POST", "/api/bitcoin/send-authorization/preview", { kind: "NONCUSTODIAL", approvalId: prepared.approvalId, feePolicyVersion: "3" }, bearer)).body;
    const token = await s.request("POST", "/api/bitcoin/send-authorization", { kind: "NONCUSTODIAL", approvalId: prepared.approvalId, challengeId: preview.challengeId }, bearer);
    assert.equal(token.status, 200, JSON.stringify(token.body));
    const tx = btc.Transaction.fromPSBT(Buffer.from(prepared.psbt, "base64"));
    for (let i = 0; sign && i < tx.inputsLength; i += 1) {
      const [[, { path }]] = /** @type {any} */ (tx.getInput(i).bip32Derivation);
      const child = master.derive(`m/${path.map((/** @type {number} */ n) => (n >= 0x80000000 ? `${n - 0x80000000}'` : `${n}`)).join("/")}`);
      tx.signIdx(/** @type {Uint8Array} */ (child.privateKey), i);
    }
    return { prepared, body: { approvalId: prepared.approvalId, psbt: Buffer.from(tx.toPSBT()).toString("base64"), envelope: prepared.envelope, authorization: token.body.authorization } };
  }

  it("broadcasts a PSBT signed by the account's keys once, with its real txid", async () => {
    const { prepared, body } = await approved();
    const first = await s.request("POST", "/api/bitcoin/noncustodial/submit", body, bearer);
    assert.equal(first.status, 200, JSON.stringify(first.body));
    assert.equal(first.body.state, "BROADCAST");
    const signed = btc.Transaction.fromPSBT(Buffer.from(body.psbt, "base64"));
    signed.finalize();
    assert.equal(first.body.txid, signed.id);
    assert.deepEqual((await s.request("POST", "/api/bitcoin/noncustodial/submit", body, bearer)).body, first.body);
    assert.equal((await s.request("GET", "/standin/control/submissions")).body.submissions[`bitcoinClient:${prepared.approvalId}`], 2);

    const detail = (await s.request("GET", `/api/bitcoin/noncustodial/approvals/${prepared.approvalId}`, undefined, bearer)).body;
    assert.equal(detail.state, "BROADCAST");
    assert.equal(detail.txid, first.body.txid);
    assert.equal(detail.serviceFeeSats, "0");
    assert.equal(BigInt(detail.totalDebitSats), BigInt(detail.recipientAmountSats) + BigInt(detail.minerFeeSats));
    const list = (await s.request("GET", "/api/bitcoin/noncustodial/approvals", undefined, bearer)).body;
    assert.ok(Array.isArray(list));
    assert.equal(list.filter((/** @type {any} */ entry) => entry.approvalId === prepared.approvalId).length, 1);

    /** The payment's events in the wallet's activity. */
    const events = async () =>
      (await s.request("GET", "/api/activity?pageSize=100", undefined, bearer)).body.items.filter((/** @type {{ id: string }} */ item) => item.id === prepared.approvalId);
    const [event, ...more] = await events();
    assert.equal(more.length, 0);
    assert.deepEqual(
      [event.type, event.direction, event.transactionType, event.asset, event.status, event.amountSats, event.title],
      ["sent", "outgoing", "external-bitcoin", "REGTEST BTC", "broadcast", `-${detail.totalDebitSats}`, "External Bitcoin Send"],
    );
    assert.equal(event.description, `TXID ${first.body.txid} · Recipient: ${RECIPIENT} · Miner fee: ${detail.minerFeeSats} sats · Total debit: ${detail.totalDebitSats} sats`);

    await s.request("POST", "/standin/control/approval-state", { approvalId: prepared.approvalId, state: "CONFIRMED" });
    assert.equal((await events())[0].status, "confirmed");
    const presented = (await s.request("GET", `/api/payments/presentation/bitcoinClient/${prepared.approvalId}`, undefined, bearer)).body;
    assert.equal(presented.reason, "VERIFIED_COMPLETION");
  });

  it("refuses an unsigned PSBT and broadcasts nothing", async () => {
    const { prepared, body } = await approved(false);
    const reply = await s.request("POST", "/api/bitcoin/noncustodial/submit", body, bearer);
    assert.equal(reply.body.code, "SEND_SIGNATURE_MISSING");
    assert.equal((await s.request("GET", `/api/bitcoin/noncustodial/approvals/${prepared.approvalId}`, undefined, bearer)).body.state, "ISSUED");
  });
});
