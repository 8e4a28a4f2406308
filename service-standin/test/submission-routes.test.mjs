// @ts-check
import assert from "node:assert/strict";
import { createHash, verify, createPublicKey } from "node:crypto";
import { after, before, describe, it } from "node:test";
import { issueChallenge } from "../src/send-authorization-routes.mjs";
import { tokenIssueTime } from "../src/send-authorization-token.mjs";
import { intentCanonicalText } from "../src/transfer-intent.mjs";
import { codeAt } from "../src/totp.mjs";
import { newWallet, signIn, startStandin } from "./support.mjs";

const sha = (/** @type {string} */ text) => createHash("sha256").update(text, "utf8").digest("hex");

describe("private intent text", () => {
  const intent = {
    protocolVersion: 1, network: "velmorant-test", senderWalletId: "w-1", recipient: "velmo1recipient", amountSats: "10000",
    feeBps: 100, serviceFeeSats: "100", feeRateGbpMinorPerBtc: "5200000", tierId: "standard", completionDelaySeconds: 86400,
    timingText: "Velmorant Private settlement", internalFeeEnabled: true, feePolicyVersion: "3", paymentIntentId: "P-1",
    nonce: "N-1", issuedAt: "2026-12-16T12:00:00.000Z", expiresAt: "2026-12-16T12:15:00.000Z",
  };
  const texts = ["senderWalletId", "recipient", "tierId", "timingText", "paymentIntentId", "nonce", "issuedAt", "expiresAt"];

  it("has no text for an intent with a control character in any text member", () => {
    assert.notEqual(intentCanonicalText(intent), null);
    for (const member of texts) {
      for (const control of ["\u0000", "\t", "\n", "\r", "\u001f", "\u007f"]) {
        assert.equal(intentCanonicalText({ ...intent, [member]: `${intent[/** @type {keyof typeof intent} */ (member)]}${control}` }), null, member);
      }
    }
    // The two intents that once shared a text, and a recipient carrying a second amount line.
    assert.equal(intentCanonicalText({ ...intent, paymentIntentId: "P-1\nnonce=N-1", nonce: "M-1" }), null);
    assert.equal(intentCanonicalText({ ...intent, nonce: "N-1\nnonce=M-1" }), null);
    assert.equal(intentCanonicalText({ ...intent, recipient: "velmo1recipient\namount_sats=1" }), null);
    assert.notEqual(intentCanonicalText({ ...intent, timingText: "Velmorant \u0080 settlement" }), null);
  });
});

describe("submission routes", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  /** @type {ReturnType<typeof newWallet>} */
  let wallet;
  /** @type {Record<string, string>} */
  let bearer;
  /** @type {string} */
  let walletId;
  /** @type {string} */
  let deviceId;
  const recipient = newWallet();
  /** @type {Record<string, string>} */
  let recipientBearer;

  before(async () => {
    s = await startStandin();
    wallet = newWallet();
    const signed = await signIn(s, wallet);
    bearer = { authorization: `Bearer ${signed.token}` };
    walletId = signed.walletId;
    deviceId = signed.deviceId;
    recipientBearer = { authorization: `Bearer ${(await signIn(s, recipient)).token}` };
    await s.request("POST", "/standin/control/funds", { walletId, privateSats: "1000000", confirmedSats: "0" });
  });
  after(() => s.close());

  /** A reviewed private payment: its intent, the signature and a previewed challenge. */
  function privatePayment(amountSats = "10000", to = recipient.address) {
    const now = Date.now();
    const intent = {
      protocolVersion: 1,
      network: "velmorant-test",
      senderWalletId: walletId,
      recipient: to,
      amountSats,
      feeBps: 100,
      serviceFeeSats: "100",
      feeRateGbpMinorPerBtc: "5200000",
      tierId: "standard",
      completionDelaySeconds: 86400,
      timingText: "Velmorant Private settlement",
      internalFeeEnabled: true,
      feePolicyVersion: "3",
      paymentIntentId: crypto.randomUUID(),
      nonce: crypto.randomUUID(),
      issuedAt: new Date(now).toISOString(),
      expiresAt: new Date(now + 900_000).toISOString(),
    };
    const canonical = /** @type {string} */ (intentCanonicalText(intent));
    const binding = {
      kind: "private",
      walletId,
      recipient: intent.recipient,
      amountSats,
      serviceFeeSats: "100",
      paymentIntentId: intent.paymentIntentId,
      intentDigest: sha(canonical),
      expiresAt: intent.expiresAt,
    };
    const { challengeId } = issueChallenge(s.standin.state, walletId, "PRIVATE", binding);
    return { intent, signature: wallet.transaction.sign(canonical), challengeId };
  }

  /** @param {ReturnType<typeof privatePayment>} p @param {Record<string, string>} [factor] */
  const authorize = (p, factor = {}) =>
    s.request("POST", "/api/bitcoin/send-authorization", { kind: "PRIVATE", intent: p.intent, challengeId: p.challengeId, ...factor }, bearer);

  it("issues a token of nine members in order, URL-safe base64 without padding, signed over the tagged text", async () => {
    const p = privatePayment();
    const reply = await authorize(p);
    assert.equal(reply.status, 200, JSON.stringify(reply.body));
    const token = reply.body.authorization;
    assert.match(token, /^[A-Za-z0-9_-]+$/);
    const record = JSON.parse(Buffer.from(token, "base64url").toString("utf8"));
    assert.deepEqual(Object.keys(record), [
      "authorizationId", "walletId", "deviceId", "kind", "bindingHash", "issuedAtUnixMs", "expiresAtUnixMs", "requiresTotp", "signature",
    ]);
    assert.equal(record.authorizationId, reply.body.authorizationId);
    assert.equal(record.walletId, walletId);
    assert.equal(record.deviceId, deviceId);
    assert.equal(record.kind, "private");
    assert.equal(record.expiresAtUnixMs - record.issuedAtUnixMs, 600_000);
    assert.equal(record.requiresTotp, false);
    const text = [
      "VELMORANT-BITCOIN-SEND-AUTH-v1", `authorization=${record.authorizationId}`, `wallet=${walletId}`, `device=${deviceId}`,
      "kind=private", `binding=${record.bindingHash}`, `issuedAtUnixMs=${record.issuedAtUnixMs}`,
      `expiresAtUnixMs=${record.expiresAtUnixMs}`, "requires_totp=false",
    ].join("\n");
    const key = createPublicKey({ key: Buffer.concat([Buffer.from("302a300506032b6570032100", "hex"), Buffer.from(s.keys.sendAuthorization.publicHex, "hex")]), format: "der", type: "spki" });
    assert.equal(verify(null, Buffer.from(text), key, Buffer.from(record.signature, "base64")), true);
    assert.equal(verify(null, Buffer.from(`${text}\n`), key, Buffer.from(record.signature, "base64")), false);
  });

  it("issues a token that never outlives its binding", () => {
    const now = 1_800_000_000_000;
    assert.equal(tokenIssueTime(now, now + 900_000), now);
    assert.equal(tokenIssueTime(now, now + 600_000), now);
    assert.equal(tokenIssueTime(now, now + 599_000), now - 1000);
    assert.equal(tokenIssueTime(now, now), null);
  });

  it("takes a challenge once and refuses another wallet's intent", async () => {
    const p = privatePayment();
    assert.equal((await authorize(p)).status, 200);
    const again = await authorize(p);
    assert.equal(again.body.error, "authorization challenge is expired");
    const q = privatePayment();
    const changed = { ...q, intent: { ...q.intent, amountSats: "10001" } };
    assert.equal((await authorize(changed)).body.code, "SEND_BINDING_MISMATCH");
  });

  it("accepts a signed private transfer once, debits once and answers the same record again", async () => {
    const p = privatePayment("20000");
    const token = (await authorize(p)).body.authorization;
    const before = (await s.request("GET", "/standin/control/state")).body;
    assert.ok(before);
    const body = { intent: p.intent, signature: p.signature, authorization: token };
    const first = await s.request("POST", "/api/transfers", body, bearer);
    assert.equal(first.status, 200, JSON.stringify(first.body));
    assert.equal(first.body.status, "queued");
    const second = await s.request("POST", "/api/transfers", body, bearer);
    assert.deepEqual(second.body, first.body);
    const counts = (await s.request("GET", "/standin/control/submissions")).body.submissions;
    assert.equal(counts[`private:${p.intent.paymentIntentId}`], 2);
    const status = await s.request("GET", `/api/transfers/${p.intent.paymentIntentId}/status`, undefined, bearer);
    assert.equal(status.body.status, "queued");
    assert.equal(status.body.walletId, walletId);
    await s.request("POST", "/standin/control/transfer-status", { paymentIntentId: p.intent.paymentIntentId, status: "completed" });
    const done = await s.request("GET", `/api/transfers/${p.intent.paymentIntentId}/status`, undefined, bearer);
    assert.equal(done.body.status, "completed");
    const unknown = crypto.randomUUID();
    assert.deepEqual((await s.request("GET", `/api/transfers/${unknown}/status`, undefined, bearer)).body, { paymentIntentId: unknown, status: "not_found" });
  });

  for (const [name, change, code] of /** @type {Array<[string, (p: any, token: string) => any, string]>} */ ([
    ["a signature of another key", (p, token) => ({ intent: p.intent, signature: recipient.transaction.sign("x"), authorization: token }), "SIGNATURE_INVALID"],
    ["a changed amount", (p, token) => ({ intent: { ...p.intent, amountSats: "9999" }, signature: p.signature, authorization: token }), "SIGNATURE_INVALID"],
    ["a forged token", (p) => ({ intent: p.intent, signature: p.signature, authorization: Buffer.from("{}").toString("base64url") }), "SEND_AUTHORIZATION_INVALID"],
  ])) {
    it(`refuses a transfer with ${name}`, async () => {
      const p = privatePayment();
      const token = (await authorize(p)).body.authorization;
      const reply = await s.request("POST", "/api/transfers", change(p, token), bearer);
      assert.equal(reply.body.code, code);
      assert.equal((await s.request("GET", `/api/transfers/${p.intent.paymentIntentId}/status`, undefined, bearer)).body.status, "not_found");
    });
  }

  it("refuses a token already used for another payment and a cancelled one", async () => {
    const p = privatePayment();
    const q = privatePayment();
    const token = (await authorize(p)).body.authorization;
    const other = await s.request("POST", "/api/transfers", { intent: q.intent, signature: q.signature, authorization: token }, bearer);
    assert.equal(other.body.code, "SEND_AUTHORIZATION_MISMATCH");
    const r = privatePayment();
    const issued = (await authorize(r)).body;
    await s.request("POST", `/api/bitcoin/send-authorization/${issued.authorizationId}/cancel`, undefined, bearer);
    const cancelled = await s.request("POST", "/api/transfers", { intent: r.intent, signature: r.signature, authorization: issued.authorization }, bearer);
    assert.equal(cancelled.body.error, "send authorization is expired");
  });

  it("issues an already expired token on request", async () => {
    await s.request("POST", "/standin/control/expire-next-token", { kind: "private" });
    const p = privatePayment();
    const token = (await authorize(p)).body.authorization;
    const record = JSON.parse(Buffer.from(token, "base64url").toString("utf8"));
    assert.ok(record.expiresAtUnixMs < Date.now());
    const reply = await s.request("POST", "/api/transfers", { intent: p.intent, signature: p.signature, authorization: token }, bearer);
    assert.equal(reply.body.code, "SEND_AUTHORIZATION_EXPIRED");
  });

  it("asks for a fresh authenticator code when the wallet has one", async () => {
    const enrolled = (await s.request("POST", "/standin/control/totp", { walletId, enrolled: true })).body;
    try {
      const p = privatePayment();
      assert.equal((await authorize(p)).body.error, "fresh authenticator factor required");
      assert.equal((await authorize(p, { totpCode: "000000" === codeAt(enrolled.secret, Date.now()) ? "111111" : "000000" })).body.error, "authenticator factor rejected");
      const ok = await authorize(p, { totpCode: codeAt(enrolled.secret, Date.now()) });
      assert.equal(ok.status, 200, JSON.stringify(ok.body));
      assert.equal(JSON.parse(Buffer.from(ok.body.authorization, "base64url").toString()).requiresTotp, true);
    } finally {
      await s.request("POST", "/standin/control/totp", { walletId, enrolled: false });
    }
  });

  it("carries out a request whose answer it then drops", async () => {
    const p = privatePayment();
    const token = (await authorize(p)).body.authorization;
    await s.request("POST", "/standin/control/drop-next-answer", { method: "POST", path: "/api/transfers" });
    await assert.rejects(s.request("POST", "/api/transfers", { intent: p.intent, signature: p.signature, authorization: token }, bearer));
    assert.equal((await s.request("GET", `/api/transfers/${p.intent.paymentIntentId}/status`, undefined, bearer)).body.status, "queued");
  });

  it("lists an accepted transfer in both wallets' activity with its debit and fees, following its status; settles it when asked", async () => {
    /** @param {Record<string, string>} who @param {string} id */
    const eventOf = async (who, id) => {
      const page = await s.request("GET", "/api/activity?pageSize=100", undefined, who);
      return page.body.items.filter((/** @type {{ id: string }} */ item) => item.id === id);
    };
    const available = async () => (await s.request("GET", "/api/wallet/summary", undefined, bearer)).body.availableSats;
    const p = privatePayment("30000");
    const token = (await authorize(p)).body.authorization;
    const balance = BigInt(await available());
    const body = { intent: p.intent, signature: p.signature, authorization: token };
    assert.equal((await s.request("POST", "/api/transfers", body, bearer)).status, 200);
    assert.equal((await s.request("POST", "/api/transfers", body, bearer)).status, 200);
    const id = p.intent.paymentIntentId;
    const [sent, ...more] = await eventOf(bearer, id);
    assert.equal(more.length, 0, "one event for one payment, however often it is submitted");
    assert.deepEqual(
      { type: sent.type, direction: sent.direction, transactionType: sent.transactionType, asset: sent.asset, status: sent.status, amountSats: sent.amountSats },
      { type: "sent", direction: "outgoing", transactionType: "private", asset: "PRIVATE TRANSFER", status: "queued", amountSats: "-30100" },
    );
    assert.equal(sent.description, `Recipient: ${recipient.address} · Service fee: 100 sats · Total debit: 30100 sats`);
    assert.equal(balance - BigInt(await available()), 30100n, "the event's amount is what left the balance");
    const [received] = await eventOf(recipientBearer, id);
    assert.deepEqual([received.type, received.direction, received.amountSats], ["received", "incoming", "30000"]);

    await s.request("POST", "/standin/control/transfer-status", { paymentIntentId: id, status: "completed" });
    assert.equal((await eventOf(bearer, id))[0].status, "completed");
    assert.equal((await eventOf(recipientBearer, id))[0].status, "completed");
    const completed = await s.request("GET", `/api/activity?pageSize=100&status=completed&type=outgoing`, undefined, bearer);
    assert.ok(completed.body.items.some((/** @type {{ id: string }} */ item) => item.id === id));

    // Settlement: a queued transfer completes once its last step is older than the time set.
    const q = privatePayment("1000");
    const qToken = (await authorize(q)).body.authorization;
    await s.request("POST", "/api/transfers", { intent: q.intent, signature: q.signature, authorization: qToken }, bearer);
    await s.request("POST", "/standin/control/settlement", { afterMs: 60_000 });
    try {
      assert.equal((await eventOf(bearer, q.intent.paymentIntentId))[0].status, "queued");
      await s.request("POST", "/standin/control/clock", { offsetMs: 61_000 });
      assert.equal((await s.request("GET", `/api/transfers/${q.intent.paymentIntentId}/status`, undefined, bearer)).body.status, "completed");
      assert.equal((await eventOf(bearer, q.intent.paymentIntentId))[0].status, "completed");
    } finally {
      await s.request("POST", "/standin/control/clock", { offsetMs: 0 });
      await s.request("POST", "/standin/control/settlement", { afterMs: null });
    }
  });

  it("lists a transfer to the wallet's own address as its debit and its credit, which add up to the balance's change", async () => {
    const available = async () => BigInt((await s.request("GET", "/api/wallet/summary", undefined, bearer)).body.availableSats);
    const p = privatePayment("20000", wallet.address);
    const token = (await authorize(p)).body.authorization;
    const before = await available();
    assert.equal((await s.request("POST", "/api/transfers", { intent: p.intent, signature: p.signature, authorization: token }, bearer)).status, 200);
    const events = (await s.request("GET", "/api/activity?pageSize=100", undefined, bearer)).body.items
      .filter((/** @type {{ id: string }} */ item) => item.id.startsWith(p.intent.paymentIntentId));
    assert.deepEqual(events.map((/** @type {{ type: string, amountSats: string }} */ event) => [event.type, event.amountSats]).sort(), [["received", "20000"], ["sent", "-20100"]]);
    const listed = events.reduce((/** @type {bigint} */ sum, /** @type {{ amountSats: string }} */ event) => sum + BigInt(event.amountSats), 0n);
    assert.equal(await available() - before, listed);
  });

  it("answers a presentation record that the page can recompute", async () => {
    const p = privatePayment();
    const token = (await authorize(p)).body.authorization;
    await s.request("POST", "/api/transfers", { intent: p.intent, signature: p.signature, authorization: token }, bearer);
    const reply = await s.request("GET", `/api/payments/presentation/private/${p.intent.paymentIntentId}`, undefined, bearer);
    assert.equal(reply.status, 200);
    assert.equal(reply.body.reason, "PENDING");
    assert.equal(reply.body.showOnSend, true);
    assert.equal(reply.body.externalSendDeadline, null);
    assert.equal(reply.body.statusCheckIntervalSeconds, 120);
    assert.equal((await s.request("GET", `/api/payments/presentation/private/${crypto.randomUUID()}`, undefined, bearer)).status, 404);
  });
});
