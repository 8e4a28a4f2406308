// @ts-check
// Recovery packages over HTTP: per wallet, bearer only, bodies checked; and the control that
// makes restore completions fail.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { newWallet, signIn, startStandin } from "./support.mjs";

const PACKAGE = JSON.stringify({ version: 1, suite: "s", kdf: {}, salt: "", nonce: "", ciphertext: "" });

describe("recovery packages", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  before(async () => {
    s = await startStandin();
  });
  after(async () => {
    await s.close();
  });

  it("lists, uploads, fetches and deletes a wallet's own packages only", async () => {
    const alice = await signIn(s, newWallet());
    const bob = await signIn(s, newWallet());
    const as = (/** @type {string} */ token) => ({ authorization: `Bearer ${token}` });

    assert.deepEqual((await s.request("GET", "/api/auth/recovery-packages", undefined, as(alice.token))).body, []);
    const uploaded = await s.request("POST", "/api/auth/recovery-packages", { version: 1, ciphertext: PACKAGE }, as(alice.token));
    assert.equal(uploaded.status, 200, JSON.stringify(uploaded.body));
    const { id, createdAt } = uploaded.body;
    assert.match(id, /^[0-9a-f-]{36}$/);
    assert.ok(!Number.isNaN(Date.parse(createdAt)));

    assert.deepEqual((await s.request("GET", "/api/auth/recovery-packages", undefined, as(alice.token))).body, [{ id, createdAt }]);
    assert.deepEqual((await s.request("GET", "/api/auth/recovery-packages", undefined, as(bob.token))).body, []);
    const fetched = await s.request("GET", `/api/auth/recovery-packages/${id}`, undefined, as(alice.token));
    assert.equal(fetched.body.ciphertext, PACKAGE);
    assert.equal((await s.request("GET", `/api/auth/recovery-packages/${id}`, undefined, as(bob.token))).status, 404);
    assert.equal((await s.request("DELETE", `/api/auth/recovery-packages/${id}`, undefined, as(bob.token))).status, 404);
    assert.equal((await s.request("GET", `/api/auth/recovery-packages/${id}`)).status, 401);
    assert.equal((await s.request("DELETE", `/api/auth/recovery-packages/${id}`, undefined, as(alice.token))).status, 200);
    assert.equal((await s.request("GET", `/api/auth/recovery-packages/${id}`, undefined, as(alice.token))).status, 404);
  });

  it("refuses bodies that are not a version-1 package", async () => {
    const { token } = await signIn(s, newWallet());
    const headers = { authorization: `Bearer ${token}` };
    for (const body of [
      { version: 2, ciphertext: PACKAGE },
      { ciphertext: PACKAGE },
      { version: 1, ciphertext: "" },
      { version: 1, ciphertext: "not json" },
      { version: 1, ciphertext: "[1,2]" },
      { version: 1, ciphertext: PACKAGE, extra: true },
    ]) {
      const reply = await s.request("POST", "/api/auth/recovery-packages", body, headers);
      assert.equal(reply.status, 400, JSON.stringify(body));
    }
    assert.equal((await s.request("POST", "/api/auth/recovery-packages", { version: 1, ciphertext: PACKAGE })).status, 401);
  });

  it("the completion control makes restore completions fail until turned off", async () => {
    assert.equal((await s.request("POST", "/standin/control/restore-completion", { fail: true })).status, 200);
    const refused = await s.request("POST", "/api/auth/wallet-restore/complete", {
      request: "x",
      payloadBase64: "x",
      signatureBase64: "x",
      deviceProof: `${"A".repeat(86)}==`,
    });
    assert.equal(refused.status, 503);
    await s.request("POST", "/standin/control/restore-completion", { fail: false });
    const normal = await s.request("POST", "/api/auth/wallet-restore/complete", {
      request: "x",
      payloadBase64: "x",
      signatureBase64: "x",
      deviceProof: `${"A".repeat(86)}==`,
    });
    assert.equal(normal.status, 401);
  });
});
