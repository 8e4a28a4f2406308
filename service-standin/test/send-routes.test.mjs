// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { bindingHash } from "../src/canonical-json.mjs";
import { newWallet, signIn, startStandin } from "./support.mjs";

const BITCOIN = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const PRIVATE = "velmo1py8lrrhap2j3xzcntlp2qgm7jyudhhm2t64f7x3";

describe("send routes", () => {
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

  it("answers the fee policy with six enabled tiers and a cap in pence", async () => {
    const reply = await s.request("GET", "/api/fee-policy", undefined, bearer);
    assert.equal(reply.status, 200);
    assert.equal(reply.body.version, "3");
    assert.equal(reply.body.serviceFeeCapGbpMinor, "1000");
    assert.deepEqual(reply.body.tiers.map((/** @type {any} */ tier) => [tier.id, tier.feeBps, tier.order]), [
      ["economy", 50, 1], ["standard", 100, 2], ["enhanced", 150, 3], ["priority", 200, 4], ["accelerated", 250, 5], ["express", 300, 6],
    ]);
    assert.equal((await s.request("GET", "/api/fee-policy")).status, 401);
  });

  const good = { destination: BITCOIN, amountSats: "150000", tierId: "standard", jointFundingVersion: 1 };
  for (const [name, body] of /** @type {Array<[string, unknown]>} */ ([
    ["a missing tier", { ...good, tierId: undefined }],
    ["an unknown tier", { ...good, tierId: "turbo" }],
    ["a zero amount", { ...good, amountSats: "0" }],
    ["an amount with a leading zero", { ...good, amountSats: "0150000" }],
    ["an amount as a number", { ...good, amountSats: 150000 }],
    ["an amount above the supply", { ...good, amountSats: "2100000000000001" }],
    ["another joint-funding version", { ...good, jointFundingVersion: 2 }],
    ["an unknown destination", { ...good, destination: "1BoatSLRHtKNngkdXEeobR76b53LETtpyT" }],
    ["an extra member", { ...good, maximum: true }],
  ])) {
    it(`refuses a route preview with ${name}`, async () => {
      const reply = await s.request("POST", "/api/balance-routing/preview", body, bearer);
      assert.equal(reply.status, 400);
      assert.equal(reply.body.code, "INVALID_REQUEST");
    });
  }

  it("quotes routes from the wallet's demo balances", async () => {
    const empty = await s.request("POST", "/api/balance-routing/preview", good, bearer);
    assert.equal(empty.status, 200);
    assert.equal(empty.body.sufficient, false);

    const set = await s.request("POST", "/standin/control/funds", { walletId, privateSats: "40000", confirmedSats: "500000" });
    assert.equal(set.status, 200);
    const mixed = (await s.request("POST", "/api/balance-routing/preview", good, bearer)).body;
    assert.equal(mixed.direction, "MIXED_TO_MAINNET");
    assert.equal(mixed.sufficient, true);
    assert.equal(mixed.privateContributionSats, "40000");
    assert.equal(BigInt(mixed.totalRequiredSats), BigInt(mixed.privateContributionSats) + BigInt(mixed.mainnetContributionSats) + BigInt(mixed.fundingFeeMaxSats));

    const toPrivate = (await s.request("POST", "/api/balance-routing/preview", { ...good, destination: PRIVATE }, bearer)).body;
    assert.equal(toPrivate.direction, "MAINNET_TO_PRIVATE");
    assert.equal(toPrivate.feeExemptionRevision, "1");
    assert.equal(toPrivate.sufficient, true);
  });

  it("answers a route binding with the wallet, the network fee and its hash", async () => {
    await s.request("POST", "/standin/control/funds", { walletId, privateSats: "40000", confirmedSats: "500000" });
    const quote = (await s.request("POST", "/api/balance-routing/preview", good, bearer)).body;
    const binding = {
      routeDirection: quote.direction, network: quote.network, recipient: quote.destination, amountSats: quote.amountSats,
      serviceFeeSats: quote.serviceFeeSats, tierId: quote.tierId, maxFeeSats: quote.minerFeeSats, totalDebitSats: quote.totalRequiredSats,
      privateContributionSats: quote.privateContributionSats, mainnetContributionSats: quote.mainnetContributionSats,
      withdrawalMinerFeeSats: quote.minerFeeSats, fundingFeeMaxSats: quote.fundingFeeMaxSats, policyVersion: "3",
      prepareNonce: "6f1c0c52-8d0e-4a57-9d1f-0a9b1f6c2e11", expiresAt: new Date(Date.now() + 14 * 60_000).toISOString(),
    };
    const path = "/api/balance-routing/authorization/preview";
    const reply = await s.request("POST", path, { binding }, bearer);
    assert.equal(reply.status, 200, JSON.stringify(reply.body));
    assert.deepEqual(reply.body.binding, { ...binding, kind: "balance_route", walletId, networkFeeSats: quote.minerFeeSats });
    assert.equal(reply.body.bindingHash, bindingHash(reply.body.binding));
    assert.match(reply.body.challengeId, /^[0-9a-f-]{36}$/);

    const reviewed = reply.body.binding;
    const again = await s.request("POST", "/api/bitcoin/send-authorization/preview", { kind: "BALANCE_ROUTE", binding: reviewed, feePolicyVersion: "3" }, bearer);
    assert.equal(again.status, 200, JSON.stringify(again.body));
    assert.deepEqual(again.body.binding, reviewed);
    assert.equal(again.body.bindingHash, reply.body.bindingHash);
    for (const body of [
      { kind: "BALANCE_ROUTE", binding: reviewed, feePolicyVersion: "4" },
      { kind: "BALANCE_ROUTE", binding: { ...reviewed, kind: "private" }, feePolicyVersion: "3" },
      { kind: "NONCUSTODIAL", binding: reviewed, feePolicyVersion: "3" },
    ]) {
      assert.equal((await s.request("POST", "/api/bitcoin/send-authorization/preview", body, bearer)).status, 400);
    }

    await s.request("POST", "/standin/control/alter-binding", { field: "totalDebitSats", value: "1" });
    const altered = (await s.request("POST", path, { binding }, bearer)).body;
    assert.equal(altered.binding.totalDebitSats, "1");
    assert.equal((await s.request("POST", path, { binding }, bearer)).body.binding.totalDebitSats, binding.totalDebitSats);

    for (const [change, status] of /** @type {Array<[Record<string, unknown>, number]>} */ ([
      [{ amountSats: "150001" }, 409],
      [{ serviceFeeSats: "0" }, 409],
      [{ routeDirection: "PRIVATE_TO_MAINNET" }, 409],
      [{ extra: "x" }, 400],
      [{ feeBps: 100 }, 400],
      [{ prepareNonce: "n1" }, 400],
      [{ expiresAt: new Date(Date.now() - 1000).toISOString() }, 400],
      [{ expiresAt: new Date(Date.now() + 60 * 60_000).toISOString() }, 400],
      [{ walletId: "0f8fad5b-d9cb-469f-a165-70867728950e" }, 403],
    ])) {
      const refused = await s.request("POST", path, { binding: { ...binding, ...change } }, bearer);
      assert.equal(refused.status, status, JSON.stringify(change));
    }
  });

  it("previews a direct private transfer from the Private balance", async () => {
    await s.request("POST", "/standin/control/funds", { walletId, privateSats: "40000", confirmedSats: "0" });
    const body = { transferType: "private", amountSats: "20000", feeBps: 100, recipient: PRIVATE, tierId: "standard" };
    const reply = await s.request("POST", "/api/transfers/preview", body, bearer);
    assert.equal(reply.status, 200, JSON.stringify(reply.body));
    assert.equal(reply.body.serviceFeeSats, "200");
    assert.equal(reply.body.totalDeductedSats, "20200");
    assert.equal(reply.body.feeExemptionRevision, "1");
    assert.equal(reply.body.feeExempt, false);
    assert.equal(reply.body.feePolicyVersion, "3");
    assert.equal(reply.body.estimatedWindow, "up to 1 day");
    for (const [change, status, code] of /** @type {Array<[Record<string, unknown>, number, string]>} */ ([
      [{ amountSats: "39800" }, 409, "SEND_INSUFFICIENT_FUNDS"],
      [{ feeBps: 50 }, 409, "SEND_QUOTE_CHANGED"],
      [{ transferType: "bitcoin" }, 400, "INVALID_REQUEST"],
      [{ recipient: BITCOIN }, 400, "INVALID_REQUEST"],
      [{ extra: 1 }, 400, "INVALID_REQUEST"],
    ])) {
      const refused = await s.request("POST", "/api/transfers/preview", { ...body, ...change }, bearer);
      assert.deepEqual([refused.status, refused.body.code], [status, code], JSON.stringify(change));
    }
  });
});
