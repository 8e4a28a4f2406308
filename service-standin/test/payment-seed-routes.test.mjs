// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { newWallet, signIn, startStandin } from "./support.mjs";

describe("seeded payments", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  /** @type {Record<string, string>} */
  let bearer;
  /** @type {string} */
  let walletId;

  before(async () => {
    s = await startStandin();
    const signed = await signIn(s, newWallet());
    bearer = { authorization: `Bearer ${signed.token}` };
    walletId = signed.walletId;
  });
  after(() => s.close());

  it("seeds a route that is the wallet's active route and ages it past the three hours of the send screen", async () => {
    const seeded = await s.request("POST", "/standin/control/seed-route", { walletId, state: "RESERVE_WITHDRAWAL_BROADCAST" });
    assert.equal(seeded.status, 200);
    const id = seeded.body.id;
    const active = await s.request("GET", "/api/balance-routing/active?direction=JOINT_FUNDING", undefined, bearer);
    assert.equal(active.body.id, id);
    assert.equal(active.body.state, "RESERVE_WITHDRAWAL_BROADCAST");
    assert.match(active.body.reserveWithdrawalTxid, /^[0-9a-f]{64}$/);
    const fresh = await s.request("GET", `/api/payments/presentation/balanceRoute/${id}`, undefined, bearer);
    assert.equal(fresh.body.showOnSend, true);
    await s.request("POST", "/standin/control/age-payment", { kind: "balanceRoute", id, ageMs: 3 * 3_600_000 + 1_000 });
    const aged = await s.request("GET", `/api/payments/presentation/balanceRoute/${id}`, undefined, bearer);
    assert.equal(aged.body.showOnSend, false);
    assert.equal(aged.body.reason, "EXTERNAL_THREE_HOURS");
  });

  it("seeds a broadcast client-signed approval listed with its economics", async () => {
    const seeded = await s.request("POST", "/standin/control/seed-approval", { walletId });
    const listed = await s.request("GET", "/api/bitcoin/noncustodial/approvals", undefined, bearer);
    const entry = listed.body.find((/** @type {{ approvalId: string }} */ e) => e.approvalId === seeded.body.approvalId);
    assert.equal(entry.state, "BROADCAST");
    assert.equal(entry.recipientAmountSats, "40000");
    assert.equal(entry.totalDebitSats, "40700");
    assert.equal(entry.serviceFeeSats, "0");
  });

  it("refuses an unknown wallet and a state it cannot seed", async () => {
    assert.equal((await s.request("POST", "/standin/control/seed-route", { walletId: "00000000-0000-4000-8000-000000000000", state: "AUTHORIZED" })).status, 404);
    assert.equal((await s.request("POST", "/standin/control/seed-route", { walletId, state: "COMPLETED" })).status, 400);
  });
});
