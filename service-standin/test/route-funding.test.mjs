// @ts-check
import { HDKey } from "@scure/bip32";
import * as btc from "@scure/btc-signer";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { after, before, describe, it } from "node:test";
import { TEST_VERSIONS } from "../src/bitcoin-account.mjs";
import { RESERVE_ADDRESS } from "../src/route-funding.mjs";
import { newWallet, registerAccount, signIn, startStandin } from "./support.mjs";

const BITCOIN = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const SEED = Buffer.from("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "hex");
const sha256 = (/** @type {string} */ text) => createHash("sha256").update(text, "utf8").digest("hex");

/**
 * The wallet's own check of a funding approval against its route binding, before it signs: one
 * reserve output, no bound, and figures that add up for the direction.
 * @param {Record<string, any>} b @param {Record<string, any>} p
 */
function fundingFitsBinding(b, p) {
  const n = (/** @type {unknown} */ v) => (v === undefined ? undefined : BigInt(/** @type {string} */ (v)));
  const [A, S, N, M, T, P, Mn, W, F] = ["amountSats", "serviceFeeSats", "networkFeeSats", "maxFeeSats", "totalDebitSats", "privateContributionSats", "mainnetContributionSats", "withdrawalMinerFeeSats", "fundingFeeMaxSats"].map((key) => n(b[key]));
  const fee = BigInt(p.minerFeeSats);
  const inputs = p.inputs.reduce((/** @type {bigint} */ sum, /** @type {{ amountSats: number }} */ input) => sum + BigInt(input.amountSats), 0n);
  const debit = inputs - BigInt(p.change?.amountSats ?? 0);
  if (p.outputs.length !== 1 || p.outputs[0].role !== "reserve_funding" || p.maximum !== 0) return false;
  const R = BigInt(p.outputs[0].amountSats);
  if (R + fee !== debit || b.walletId !== p.walletId || b.network !== p.network || String(p.policyVersion) !== b.policyVersion) return false;
  if (A === undefined || S === undefined || N === undefined || M === undefined || T === undefined) return false;
  if (b.routeDirection === "MAINNET_TO_PRIVATE") {
    if (!(fee >= 1n && fee <= N && N <= M) || T !== A + S + N) return false;
    if ((P ?? 0n) === 0n && (Mn ?? 0n) === 0n) return R === A + S;
    return P !== undefined && Mn !== undefined && P + Mn === A + S && R === Mn && F === N && W === 0n;
  }
  if (P === undefined || Mn === undefined || W === undefined || F === undefined) return false;
  return M === N && N === W && fee >= 1n && fee <= F && A + S + N === P + Mn && F + P + Mn === T && R === Mn;
}

describe("chain-funded routes", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  /** @type {ReturnType<typeof newWallet>} */
  let wallet;
  /** @type {Record<string, string>} */
  let bearer;
  /** @type {string} */
  let walletId;
  const master = HDKey.fromMasterSeed(SEED, TEST_VERSIONS);

  before(async () => {
    s = await startStandin();
    wallet = newWallet();
    const signed = await signIn(s, wallet);
    bearer = { authorization: `Bearer ${signed.token}` };
    walletId = signed.walletId;
    const registered = await registerAccount(s, bearer, master);
    assert.equal(registered.status, 200, JSON.stringify(registered.body));
  });
  after(() => s.close());

  /** @param {string} privateSats @param {string} confirmedSats */
  const funds = (privateSats, confirmedSats) => s.request("POST", "/standin/control/funds", { walletId, privateSats, confirmedSats });

  /** The binding the wallet asks the service to sign for a quote. @param {Record<string, any>} q */
  function bindingOf(q) {
    /** @type {Record<string, unknown>} */
    const binding = {
      routeDirection: q.direction, network: q.network, recipient: q.destination, amountSats: q.amountSats, serviceFeeSats: q.serviceFeeSats,
      tierId: q.tierId, maxFeeSats: q.minerFeeSats, totalDebitSats: q.totalRequiredSats,
    };
    if (q.direction === "MAINNET_TO_PRIVATE") Object.assign(binding, { feeExemptionRevision: q.feeExemptionRevision, feeExempt: q.feeExempt });
    if (q.direction === "MIXED_TO_MAINNET" || BigInt(q.privateContributionSats) > 0n) {
      Object.assign(binding, {
        privateContributionSats: q.privateContributionSats, mainnetContributionSats: q.mainnetContributionSats,
        withdrawalMinerFeeSats: q.direction === "MIXED_TO_MAINNET" ? q.minerFeeSats : "0", fundingFeeMaxSats: q.fundingFeeMaxSats,
      });
    }
    return { ...binding, policyVersion: q.policyVersion, prepareNonce: crypto.randomUUID(), expiresAt: new Date(Date.now() + 900_000).toISOString() };
  }

  /** A binding previewed and authorized: the answered binding and its token. @param {Record<string, unknown>} binding */
  async function authorized(binding) {
    const preview = await s.request("POST", "/api/balance-routing/authorization/preview", { binding }, bearer);
    assert.equal(preview.status, 200, JSON.stringify(preview.body));
    const token = await s.request("POST", "/api/balance-routing/authorization", { binding: preview.body.binding, challengeId: preview.body.challengeId }, bearer);
    assert.equal(token.status, 200, JSON.stringify(token.body));
    return { binding: preview.body.binding, token: token.body.authorization };
  }

  /** A new route for an amount to a destination, with its quote, binding and token. @param {string} destination @param {string} amountSats */
  async function newRoute(destination, amountSats) {
    const quote = (await s.request("POST", "/api/balance-routing/preview", { destination, amountSats, tierId: "standard", jointFundingVersion: 1 }, bearer)).body;
    const { binding, token } = await authorized(bindingOf(quote));
    const created = await s.request("POST", "/api/balance-routing/authorize", {
      destination, amountSats, idempotencyKey: crypto.randomUUID(), authorization: token, prepareNonce: binding.prepareNonce, tierId: "standard", jointFundingVersion: 1,
    }, bearer);
    assert.equal(created.status, 200, JSON.stringify(created.body));
    return { quote, binding, token, route: created.body };
  }

  /** The funding approval of a route, signed by the account's keys. @param {string} id */
  async function signedFunding(id) {
    const prepared = await s.request("POST", `/api/balance-routing/${id}/bridge-prepare`, { tierId: "standard", policyVersion: "3", jointFundingVersion: 1 }, bearer);
    assert.equal(prepared.status, 200, JSON.stringify(prepared.body));
    const tx = btc.Transaction.fromPSBT(Buffer.from(prepared.body.psbt, "base64"));
    for (let i = 0; i < tx.inputsLength; i += 1) {
      const [[, { path }]] = /** @type {any} */ (tx.getInput(i).bip32Derivation);
      tx.signIdx(/** @type {Uint8Array} */ (master.derive(`m/84'/1'/0'/${path[3]}/${path[4]}`).privateKey), i);
    }
    const payload = JSON.parse(Buffer.from(prepared.body.envelope.payloadBase64, "base64").toString());
    return { prepared: prepared.body, payload, psbt: Buffer.from(tx.toPSBT()).toString("base64") };
  }

  /** The binding a wallet rebuilds from one of its routes. @param {Record<string, any>} route @param {string} [policy] */
  function rebuilt(route, policy) {
    const { customerPolicySha256: _dropped, ...rest } = route.authorizationBinding;
    return { ...rest, operationId: route.id, expiresAt: new Date(Date.now() + 600_000).toISOString(), ...(policy === undefined ? {} : { customerPolicySha256: sha256(policy) }) };
  }

  it("funds a mixed route, continues it after confirmation and pays out, each leg submitted once", async () => {
    await funds("100000", "400000");
    const { binding, token, route } = await newRoute(BITCOIN, "300000");
    assert.equal(route.direction, "MIXED_TO_MAINNET");
    assert.equal(route.state, "CREATED");
    assert.equal(route.authorization, undefined, "no customer policy before the funding confirmed");
    const { prepared, payload, psbt } = await signedFunding(route.id);
    assert.deepEqual(payload.outputs, [{ role: "reserve_funding", address: RESERVE_ADDRESS, amountSats: Number(route.mainnetContributionSats) }]);
    assert.equal(payload.maximum, 0);
    assert.ok(fundingFitsBinding(binding, payload), JSON.stringify({ binding, payload }));
    assert.equal((await s.request("GET", "/api/bitcoin/noncustodial/approvals", undefined, bearer)).body.length, 0, "a funding leg is no payment of its own");

    const submitted = await s.request("POST", "/api/bitcoin/noncustodial/submit", { approvalId: prepared.approvalId, psbt, envelope: prepared.envelope, authorization: token }, bearer);
    assert.equal(submitted.body.state, "BROADCAST", JSON.stringify(submitted.body));
    await s.request("POST", "/standin/control/route-funding-confirms", { reads: 2 });
    try {
      const read = async () => (await s.request("GET", `/api/balance-routing/${route.id}`, undefined, bearer)).body;
      const first = await read();
      assert.equal(first.state, "FUNDING_BROADCAST");
      assert.equal(first.fundingTxid, submitted.body.txid);
      assert.equal((await read()).state, "BRIDGE_CONFIRMED");
    } finally {
      await s.request("POST", "/standin/control/route-funding-confirms", { reads: null });
    }

    const continued = (await s.request("POST", `/api/balance-routing/${route.id}/continue`, {}, bearer)).body;
    assert.equal(continued.state, "RESERVE_WITHDRAWAL_PREPARED");
    const policy = JSON.parse(continued.authorization);
    assert.equal(policy.operationId, route.id);
    assert.equal(policy.maxFeeSats, binding.maxFeeSats);
    // Without a resume the route's own token still covers the payout.
    const early = await s.request("POST", `/api/balance-routing/${route.id}/submit`, { customerSignature: wallet.device.sign(continued.authorization), sendAuthorization: token }, bearer);
    assert.equal(early.status, 200, JSON.stringify(early.body));
    assert.equal(early.body.state, "RESERVE_WITHDRAWAL_BROADCAST");
    const counts = (await s.request("GET", "/standin/control/submissions")).body.submissions;
    assert.equal(counts[`balanceRouteFunding:${route.id}`], 1);
    assert.equal(counts[`balanceRoute:${route.id}`], 1);
  });

  it("re-authorizes a continued route only with its rebuilt binding, and only the new token covers the payout", async () => {
    await funds("100000", "400000");
    const { token, route } = await newRoute(BITCOIN, "250000");
    const { prepared, psbt } = await signedFunding(route.id);
    await s.request("POST", "/api/bitcoin/noncustodial/submit", { approvalId: prepared.approvalId, psbt, envelope: prepared.envelope, authorization: token }, bearer);
    await s.request("POST", "/standin/control/route-state", { id: route.id, state: "BRIDGE_CONFIRMED" });
    const continued = (await s.request("POST", `/api/balance-routing/${route.id}/continue`, {}, bearer)).body;
    const policyText = continued.authorization;

    const changed = { ...rebuilt(continued, policyText), amountSats: "1" };
    assert.equal((await s.request("POST", "/api/balance-routing/authorization/preview", { binding: changed }, bearer)).body.code, "SEND_BINDING_MISMATCH");
    const wrongPolicy = rebuilt(continued, `${policyText} `);
    assert.equal((await s.request("POST", "/api/balance-routing/authorization/preview", { binding: wrongPolicy }, bearer)).body.code, "SEND_BINDING_MISMATCH");

    const again = await authorized(rebuilt(continued, policyText));
    assert.equal(again.binding.operationId, route.id);
    assert.deepEqual(Object.keys(again.binding).sort(), Object.keys(rebuilt(continued, policyText)).sort(), "the answer keeps the rebuilt binding's keys");
    const record = JSON.parse(Buffer.from(again.token, "base64url").toString());
    assert.ok(record.expiresAtUnixMs <= Date.parse(String(again.binding.expiresAt)), "the token never outlives the rebuilt binding");
    const reauthorized = await s.request("POST", `/api/balance-routing/${route.id}/reauthorize`, { authorization: again.token, binding: again.binding }, bearer);
    assert.equal(reauthorized.status, 200, JSON.stringify(reauthorized.body));

    const signature = wallet.device.sign(policyText);
    const stale = await s.request("POST", `/api/balance-routing/${route.id}/submit`, { customerSignature: signature, sendAuthorization: token }, bearer);
    assert.equal(stale.body.code, "SEND_AUTHORIZATION_MISMATCH");
    const paid = await s.request("POST", `/api/balance-routing/${route.id}/submit`, { customerSignature: signature, sendAuthorization: again.token }, bearer);
    assert.equal(paid.body.state, "RESERVE_WITHDRAWAL_BROADCAST");
    assert.match(paid.body.reserveWithdrawalTxid, /^[0-9a-f]{64}$/);
  });

  it("funds a payment to a Private address from the chain and credits the recipient when the route completes", async () => {
    const recipient = newWallet();
    const recipientIds = await signIn(s, recipient);
    await funds("0", "400000");
    const { binding, token, route } = await newRoute(recipient.address, "120000");
    assert.equal(route.direction, "MAINNET_TO_PRIVATE");
    const { prepared, payload, psbt } = await signedFunding(route.id);
    assert.equal(payload.outputs[0].amountSats, 120000 + Number(route.serviceFeeSats));
    assert.ok(fundingFitsBinding(binding, payload), JSON.stringify({ binding, payload }));
    const submitted = await s.request("POST", "/api/bitcoin/noncustodial/submit", { approvalId: prepared.approvalId, psbt, envelope: prepared.envelope, authorization: token }, bearer);
    assert.equal(submitted.body.state, "BROADCAST");
    const read = (await s.request("GET", `/api/balance-routing/${route.id}`, undefined, bearer)).body;
    assert.equal(read.state, "FUNDING_BROADCAST");
    assert.equal(read.approvalState, "BROADCAST");
    /** The route's event in a wallet's activity. @param {Record<string, string>} who */
    const eventOf = async (who) =>
      (await s.request("GET", "/api/activity?pageSize=100", undefined, who)).body.items.find((/** @type {{ id: string }} */ item) => item.id === `balance-route:${route.id}`);
    const sent = await eventOf(bearer);
    assert.deepEqual(
      [sent.type, sent.direction, sent.transactionType, sent.status, sent.authoritativeStatus, sent.amountSats],
      // what the funding spent: the reserve output and its network fee, at most the authorized total
      ["sent", "outgoing", "private", "processing", "FUNDING_BROADCAST", `-${payload.totalDebitSats}`],
    );
    await s.request("POST", "/standin/control/route-state", { id: route.id, state: "COMPLETED" });
    const credited = await s.request("GET", "/api/wallet/summary", undefined, { authorization: `Bearer ${recipientIds.token}` });
    assert.equal(credited.body.availableSats, "120000", JSON.stringify(credited.body));
    assert.deepEqual([(await eventOf(bearer)).status, (await eventOf(bearer)).authoritativeStatus], ["completed", "COMPLETED"]);
    const received = (await s.request("GET", "/api/activity?pageSize=100", undefined, { authorization: `Bearer ${recipientIds.token}` })).body.items
      .find((/** @type {{ id: string }} */ item) => item.id.startsWith(`balance-route:${route.id}`));
    assert.deepEqual([received.type, received.direction, received.amountSats, received.status], ["received", "incoming", "120000", "completed"]);
  });

  it("lists a route to the wallet's own Private address as its debit and its credit, which add up to the balance's change", async () => {
    await funds("0", "400000");
    const { token, route } = await newRoute(wallet.address, "100000");
    assert.equal(route.direction, "MAINNET_TO_PRIVATE");
    const { prepared, payload, psbt } = await signedFunding(route.id);
    assert.ok(BigInt(payload.totalDebitSats) <= BigInt(route.totalDebitSats));
    const submitted = await s.request("POST", "/api/bitcoin/noncustodial/submit", { approvalId: prepared.approvalId, psbt, envelope: prepared.envelope, authorization: token }, bearer);
    assert.equal(submitted.body.state, "BROADCAST");
    await s.request("POST", "/standin/control/route-state", { id: route.id, state: "COMPLETED" });

    const privateSats = BigInt((await s.request("GET", "/api/wallet/summary", undefined, bearer)).body.availableSats);
    const chainSats = BigInt((await s.request("GET", "/api/bitcoin/balance", undefined, bearer)).body.availableSats);
    /** @type {Array<{ id: string, type: string, amountSats: string, status: string }>} */
    const events = (await s.request("GET", "/api/activity?pageSize=100", undefined, bearer)).body.items
      .filter((/** @type {{ id: string }} */ item) => item.id.startsWith(`balance-route:${route.id}`));
    assert.deepEqual(
      events.map((event) => [event.type, event.amountSats, event.status]).sort(),
      [["received", "100000", "completed"], ["sent", `-${payload.totalDebitSats}`, "completed"]],
    );
    assert.equal(new Set(events.map((event) => event.id)).size, 2);
    // the Private balance gained the amount, the chain lost the whole debit: only the fees are gone
    const listed = events.reduce((sum, event) => sum + BigInt(event.amountSats), 0n);
    assert.equal(privateSats + chainSats - 400000n, listed);
    assert.equal(listed, 100000n - BigInt(payload.totalDebitSats));
  });

  it("withdraws the funding approval of a cancelled route and refuses legs that do not belong to the route", async () => {
    await funds("200000", "0");
    const { route, quote } = await newRoute(BITCOIN, "90000");
    assert.equal(route.direction, "PRIVATE_TO_MAINNET");
    // The quote and the route it became name one Private contribution: the whole debit.
    assert.equal(quote.privateContributionSats, route.totalDebitSats);
    assert.equal(route.privateContributionSats, route.totalDebitSats);
    const refused = await s.request("POST", `/api/balance-routing/${route.id}/bridge-prepare`, { tierId: "standard", policyVersion: "3", jointFundingVersion: 1 }, bearer);
    assert.equal(refused.body.code, "ROUTE_UNSUPPORTED");

    await funds("0", "400000");
    const recipient = newWallet();
    await signIn(s, recipient);
    const funded = await newRoute(recipient.address, "50000");
    const { prepared, psbt } = await signedFunding(funded.route.id);
    await s.request("POST", "/standin/control/route-fault", { operation: "cancel" });
    assert.equal((await s.request("POST", `/api/balance-routing/${funded.route.id}/cancel`, {}, bearer)).status, 503);
    assert.equal((await s.request("POST", `/api/balance-routing/${funded.route.id}/cancel`, {}, bearer)).body.state, "CANCELLED");
    const late = await s.request("POST", "/api/bitcoin/noncustodial/submit", { approvalId: prepared.approvalId, psbt, envelope: prepared.envelope, authorization: funded.token }, bearer);
    assert.equal(late.body.code, "APPROVAL_CANCELLED");
  });
});
