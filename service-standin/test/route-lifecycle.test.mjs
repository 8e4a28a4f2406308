// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { issueChallenge } from "../src/send-authorization-routes.mjs";
import { newWallet, signIn, startStandin } from "./support.mjs";

const BITCOIN = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";

describe("route lifecycle", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  /** @type {ReturnType<typeof newWallet>} */
  let wallet;
  /** @type {Record<string, string>} */
  let bearer;
  /** @type {string} */
  let walletId;

  before(async () => {
    s = await startStandin();
    wallet = newWallet();
    const signed = await signIn(s, wallet);
    bearer = { authorization: `Bearer ${signed.token}` };
    walletId = signed.walletId;
    await s.request("POST", "/standin/control/funds", { walletId, privateSats: "1000000", confirmedSats: "0" });
  });
  after(() => s.close());

  async function authorizedRoute() {
    const binding = {
      kind: "balance_route",
      walletId,
      routeDirection: "PRIVATE_TO_MAINNET",
      network: "regtest",
      recipient: BITCOIN,
      amountSats: "50000",
      serviceFeeSats: "500",
      tierId: "standard",
      maxFeeSats: "1410",
      networkFeeSats: "1410",
      totalDebitSats: "51910",
      policyVersion: "3",
      prepareNonce: crypto.randomUUID(),
      expiresAt: new Date(Date.now() + 300_000).toISOString(),
    };
    const { challengeId } = issueChallenge(s.standin.state, walletId, "BALANCE_ROUTE", binding);
    const token = await s.request("POST", "/api/balance-routing/authorization", { binding, challengeId }, bearer);
    assert.equal(token.status, 200, JSON.stringify(token.body));
    const record = JSON.parse(Buffer.from(token.body.authorization, "base64url").toString());
    // The binding expires in five minutes: the token is back-dated so it does not outlive it.
    assert.ok(record.expiresAtUnixMs <= Date.parse(binding.expiresAt));
    const created = await s.request("POST", "/api/balance-routing/authorize", {
      destination: BITCOIN,
      amountSats: "50000",
      idempotencyKey: crypto.randomUUID(),
      authorization: token.body.authorization,
      prepareNonce: binding.prepareNonce,
      tierId: "standard",
      jointFundingVersion: 1,
    }, bearer);
    assert.equal(created.status, 200, JSON.stringify(created.body));
    return { route: created.body, token: token.body.authorization };
  }

  it("creates a route whose customer policy names the device key and the operation", async () => {
    const { route } = await authorizedRoute();
    assert.equal(route.state, "CREATED");
    const policy = JSON.parse(route.authorization);
    assert.equal(policy.version, 1);
    assert.equal(policy.kind, "customer");
    assert.equal(policy.network, "regtest");
    assert.equal(policy.operationId, route.id);
    assert.equal(policy.customerPublicKey, Buffer.from(wallet.device.publicKey, "base64").toString("hex"));
    assert.equal(policy.amountSats, "50000");
    assert.equal((await s.request("GET", "/api/balance-routing/active?direction=JOINT_FUNDING", undefined, bearer)).body.id, route.id);
  });

  it("broadcasts the payout once for a valid device signature and counts every submission", async () => {
    const { route, token } = await authorizedRoute();
    const forged = await s.request("POST", `/api/balance-routing/${route.id}/submit`, { customerSignature: wallet.transaction.sign(route.authorization), sendAuthorization: token }, bearer);
    assert.equal(forged.body.code, "SIGNATURE_INVALID");
    const body = { customerSignature: wallet.device.sign(route.authorization), sendAuthorization: token };
    const first = await s.request("POST", `/api/balance-routing/${route.id}/submit`, body, bearer);
    assert.equal(first.body.state, "RESERVE_WITHDRAWAL_BROADCAST");
    assert.match(first.body.reserveWithdrawalTxid, /^[0-9a-f]{64}$/);
    const again = await s.request("POST", `/api/balance-routing/${route.id}/submit`, body, bearer);
    assert.equal(again.body.reserveWithdrawalTxid, first.body.reserveWithdrawalTxid);
    const counts = (await s.request("GET", "/standin/control/submissions")).body.submissions;
    assert.equal(counts[`balanceRoute:${route.id}`], 3);
    assert.equal((await s.request("POST", `/api/balance-routing/${route.id}/cancel`, {}, bearer)).body.code, "ROUTE_NOT_CANCELLABLE");
    const presented = await s.request("GET", `/api/payments/presentation/balanceRoute/${route.id}`, undefined, bearer);
    assert.equal(presented.body.external, true);
    assert.equal(presented.body.reason, "PENDING");
    await s.request("POST", "/standin/control/route-state", { id: route.id, state: "COMPLETED" });
    assert.equal((await s.request("GET", `/api/balance-routing/${route.id}`, undefined, bearer)).body.state, "COMPLETED");
  });

  it("cancels a created route", async () => {
    const { route } = await authorizedRoute();
    assert.equal((await s.request("POST", `/api/balance-routing/${route.id}/cancel`, {}, bearer)).body.state, "CANCELLED");
  });

  it("lets a payment leave Send three hours after it was created", async () => {
    const { route } = await authorizedRoute();
    await s.request("POST", "/standin/control/clock", { offsetMs: 3 * 3600_000 + 1000 });
    try {
      // Sessions last fifteen minutes: sign in again in the shifted clock.
      const later = { authorization: `Bearer ${(await signIn(s, wallet)).token}` };
      const presented = await s.request("GET", `/api/payments/presentation/balanceRoute/${route.id}`, undefined, later);
      assert.equal(presented.status, 200, JSON.stringify(presented.body));
      assert.equal(presented.body.reason, "EXTERNAL_THREE_HOURS");
      assert.equal(presented.body.showOnSend, false);
    } finally {
      await s.request("POST", "/standin/control/clock", { offsetMs: 0 });
    }
  });
});
