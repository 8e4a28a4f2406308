// @ts-check
// The "never" auto-lock policy and the profile display name, as a device and the native side see
// them: challenges bound to the session, the device's signature, the second factor, and material
// signed with the profile and policy key.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { verifyEd25519 } from "../src/crypto.mjs";
import { profileNameCommitment } from "../src/protected-settings-routes.mjs";
import { codeAt } from "../src/totp.mjs";
import { newWallet, signIn, startStandin } from "./support.mjs";

const SALT = "a".repeat(64);
const NONCE = "b".repeat(64);

describe("protected settings", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  const wallet = newWallet();
  /** @type {Record<string, string>} */
  let auth;

  before(async () => {
    s = await startStandin();
    const signed = await signIn(s, wallet);
    auth = { authorization: `Bearer ${signed.token}` };
  });
  after(() => s.close());

  /** @param {string} path @param {unknown} body */
  const post = (path, body) => s.request("POST", path, body, auth);

  /** @param {string} payload */
  const decoded = (payload) => JSON.parse(Buffer.from(payload, "base64").toString("utf8"));
  const policyKey = () => Buffer.from(s.keys.profilePolicy.publicHex, "hex");

  it("authorizes \"never\" for the device's signature over the whole proof, once", async () => {
    const challenge = await post("/api/auth/auto-lock/challenge", {});
    assert.equal(challenge.status, 200);
    assert.equal(challenge.body.mfaRequired, false);
    assert.match(challenge.body.proof, /^VELMORANT-AUTO-LOCK-PROOF-v1\n\{/);
    const members = JSON.parse(challenge.body.proof.split("\n")[1]);
    assert.equal(members.walletId, wallet.ids.walletId);
    assert.equal(members.devicePublicKey, wallet.device.publicKey);

    const body = { challengeId: challenge.body.challengeId, proof: challenge.body.proof, signature: wallet.device.sign(challenge.body.proof) };
    const refused = await post("/api/auth/auto-lock/authorize-never", { ...body, signature: wallet.identity.sign(challenge.body.proof) });
    assert.equal(refused.status, 403);
    assert.equal(refused.body.code, "AUTO_LOCK_AUTHORIZATION_REJECTED");
    // The refused attempt used the challenge up.
    assert.equal((await post("/api/auth/auto-lock/authorize-never", body)).body.code, "AUTO_LOCK_AUTHORIZATION_REJECTED");

    const fresh = await post("/api/auth/auto-lock/challenge", {});
    const ok = await post("/api/auth/auto-lock/authorize-never", {
      challengeId: fresh.body.challengeId, proof: fresh.body.proof, signature: wallet.device.sign(fresh.body.proof),
    });
    assert.deepEqual(ok.body, { autoLock: "never" });

    const policy = await post("/api/auth/auto-lock/signed-policy", { nonce: NONCE });
    assert.ok(verifyEd25519(policyKey(), Buffer.from(policy.body.payload, "base64"), policy.body.signature));
    const payload = decoded(policy.body.payload);
    assert.deepEqual(
      { ...payload, issuedAt: 0, expiresAt: payload.expiresAt - payload.issuedAt },
      { domain: "VELMORANT-AUTO-LOCK-POLICY-v1", nonce: NONCE, walletId: wallet.ids.walletId,
        devicePublicKey: wallet.device.publicKey, issuedAt: 0, expiresAt: 30_000, policy: "never" },
    );
  });

  it("grants a profile name for the device's proof over the request and the native nonce", async () => {
    const commitment = profileNameCommitment("Alice Smith", SALT);
    const challenge = await post("/api/auth/profile-name/challenge", { nameCommitment: commitment });
    assert.equal(challenge.status, 200);
    assert.ok(verifyEd25519(policyKey(), challenge.body.proof, challenge.body.challengeSignature));
    assert.match(challenge.body.proof, /^VELMORANT-PROFILE-NAME-PROOF-v1\n/);
    assert.equal(JSON.parse(challenge.body.proof.split("\n")[1]).nameCommitment, commitment);

    const signed = `${challenge.body.proof}\n${NONCE}`;
    const grant = await post("/api/auth/profile-name/authorize", {
      challengeId: challenge.body.challengeId, proof: challenge.body.proof, signature: wallet.device.sign(signed),
      nativeNonce: NONCE, synchronize: true,
    });
    assert.equal(grant.status, 200);
    const payload = decoded(grant.body.payload);
    assert.equal(payload.domain, "VELMORANT-PROFILE-NAME-GRANT-v1");
    assert.equal(payload.expiresAt - payload.issuedAt, 15_000);
    assert.deepEqual([payload.mfaRequired, payload.factor, payload.nameCommitment], [false, "none", commitment]);
    assert.match(payload.proofHash, /^[0-9a-f]{64}$/);

    const sync = { name: "Alice Smith", salt: SALT, payload: grant.body.payload, signature: grant.body.signature };
    assert.equal((await post("/api/auth/profile-name/synchronize", { ...sync, name: "Mallory" })).status, 403);
    assert.deepEqual((await post("/api/auth/profile-name/synchronize", sync)).body, { synchronized: true, revision: "1" });
    assert.deepEqual((await s.request("GET", `/standin/control/profile-name?walletId=${wallet.ids.walletId}`)).body,
      { name: "Alice Smith", revision: "1" });
  });

  it("asks for the authenticator once enrolled and names the factor in the grant", async () => {
    const enrolled = await s.request("POST", "/standin/control/totp", { walletId: wallet.ids.walletId, enrolled: true });
    const challenge = await post("/api/auth/profile-name/challenge", { nameCommitment: profileNameCommitment("Bob", SALT) });
    assert.equal(challenge.body.mfaRequired, true);
    const base = {
      challengeId: challenge.body.challengeId, proof: challenge.body.proof,
      signature: wallet.device.sign(`${challenge.body.proof}\n${NONCE}`), nativeNonce: NONCE, synchronize: true,
    };
    const grant = await post("/api/auth/profile-name/authorize", { ...base, totpCode: codeAt(enrolled.body.secret, Date.now()) });
    assert.equal(grant.status, 200);
    assert.deepEqual([decoded(grant.body.payload).mfaRequired, decoded(grant.body.payload).factor], [true, "totp"]);
  });

  it("rejects or holds the next request of a route on the control's word", async () => {
    await s.request("POST", "/standin/control/protected-settings", { route: "auto-lock/challenge", mode: "reject" });
    assert.equal((await post("/api/auth/auto-lock/challenge", {})).status, 403);
    assert.equal((await post("/api/auth/auto-lock/challenge", {})).status, 200);

    await s.request("POST", "/standin/control/protected-settings", { route: "auto-lock/signed-policy", mode: "stall" });
    const stalled = await Promise.race([
      post("/api/auth/auto-lock/signed-policy", { nonce: NONCE }).then(() => "answered", () => "closed"),
      new Promise((resolve) => setTimeout(() => resolve("held"), 300)),
    ]);
    assert.equal(stalled, "held");
  });
});
