// @ts-check
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createServer, request } from "node:http";
import { mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { createHash, createPublicKey, verify } from "node:crypto";
import { identityAddress } from "../src/identity-address.mjs";
import { codeAt, matchingCounter } from "../src/totp.mjs";
import { newWallet, signIn, startStandin } from "./support.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const UUID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const SIG = "A".repeat(86) + "==";

/** @param {{ status: number, body: any }} reply @param {number} status @param {string} [code] */
function assertRefused(reply, status, code) {
  assert.equal(reply.status, status, JSON.stringify(reply.body));
  assert.deepEqual(Object.keys(reply.body).slice(-2), ["code", "error"]);
  assert.equal(typeof reply.body.code, "string");
  assert.equal(typeof reply.body.error, "string");
  if (code !== undefined) assert.equal(reply.body.code, code);
}

describe("identity address", () => {
  it("matches the wallet's own encoding of a known key", () => {
    const key = Buffer.from("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "hex");
    assert.equal(identityAddress(key), "velmo1py8lrrhap2j3xzcntlp2qgm7jyudhhm2t64f7x3");
  });
});

describe("TOTP", () => {
  // RFC 6238 appendix B (SHA-1), the vectors otpauth tests itself against, cut to six digits.
  const secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
  for (const [seconds, code] of [
    [59, "287082"],
    [1111111109, "081804"],
    [1111111111, "050471"],
    [1234567890, "005924"],
    [2000000000, "279037"],
    [20000000000, "353130"],
  ]) {
    it(`gives ${code} at ${seconds} s and accepts it one step either side`, () => {
      const at = Number(seconds) * 1000;
      assert.equal(codeAt(secret, at), code);
      const step = Math.floor(Number(seconds) / 30);
      assert.equal(matchingCounter(secret, String(code), at), step);
      assert.equal(matchingCounter(secret, String(code), at + 30_000), step);
      assert.equal(matchingCounter(secret, String(code), at - 30_000), step);
      assert.equal(matchingCounter(secret, String(code), at + 60_000), null);
    });
  }
});

describe("stand-in service", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  before(async () => {
    s = await startStandin();
  });
  after(async () => {
    await s.close();
  });

  describe("refuses malformed bodies of every endpoint with {code, error}", () => {
    const wallet = newWallet();
    /** @type {Array<[string, string, unknown]>} */
    const cases = [
      ["POST", "/api/auth/register", "not json"],
      ["POST", "/api/auth/register", []],
      ["POST", "/api/auth/register", { ...wallet.registration(), extra: 1 }],
      ["POST", "/api/auth/register", { ...wallet.registration(), devicePublicKey: "short" }],
      ["POST", "/api/auth/register", { ...wallet.registration(), velmorantAddress: newWallet().address }],
      ["POST", "/api/auth/register", { ...wallet.registration(), pseudonym: "   " }],
      ["POST", "/api/auth/device/recovery-enroll", { walletId: "x", devicePublicKey: wallet.device.publicKey, nonce: UUID, expiresAt: new Date().toISOString(), signature: SIG }],
      ["POST", "/api/auth/device/recovery-enroll", { walletId: UUID, devicePublicKey: wallet.device.publicKey, nonce: UUID, expiresAt: "tomorrow", signature: SIG }],
      ["POST", "/api/auth/challenge", {}],
      ["POST", "/api/auth/challenge", { deviceId: 7 }],
      ["POST", "/api/auth/authenticate", { challengeId: UUID, challenge: "x", signature: "c2ln" }],
      ["POST", "/api/auth/authenticate", { challengeId: UUID, challenge: "x", signature: SIG, totpCode: "12345" }],
      ["POST", "/api/auth/authenticate", { challengeId: UUID, challenge: "x", signature: SIG, totpCode: "123456", backupCode: "0123456789" }],
      ["POST", "/api/auth/wallet-restore/authorize", { request: "r" }],
      ["POST", "/api/auth/wallet-restore/authorize", { request: "VELMORANT-WALLET-RESTORE-REQUEST-v1\n[1]", proof: SIG }],
      ["POST", "/api/auth/wallet-restore/complete", { request: "r", payloadBase64: "p", signatureBase64: "s" }],
    ];
    for (const [method, path, body] of cases) {
      it(`${path} ${JSON.stringify(body).slice(0, 60)}`, async () => {
        assertRefused(await s.request(method, path, body), 400);
      });
    }

    it("and the bearer endpoints, once signed in", async () => {
      const { token } = await signIn(s, newWallet());
      const bearer = { authorization: `Bearer ${token}` };
      /** @type {Array<[string, string, unknown]>} */
      const bearerCases = [
        ["POST", "/api/auth/totp/enroll", { x: 1 }],
        ["POST", "/api/auth/totp/verify", { code: "123456" }],
        ["POST", "/api/auth/totp/verify", { code: "12345a", backupCodeFormat: "hex128-v2" }],
        ["POST", "/api/auth/totp/verify", { code: "123456", backupCodeFormat: "hex64" }],
        ["POST", "/api/auth/totp/rotate", {}],
        ["POST", "/api/auth/totp/disable", { backupCodeFormat: "hex128-v2" }],
        ["POST", "/api/auth/totp/disable", { code: "123456", backupCode: "0123456789", backupCodeFormat: "hex128-v2" }],
        ["POST", "/api/auth/totp/backup/regenerate", { code: "123456" }],
        ["POST", "/api/auth/session/revoke", { all: true }],
        ["POST", "/api/audit/events", { events: [] }],
        ["POST", "/api/audit/events", { events: [{ id: UUID, type: "WALLET_UNLOCKED", occurredAt: "2027-01-01T00:00:00Z", walletId: "other" }] }],
        ["POST", "/api/audit/events", { events: Array.from({ length: 101 }, () => ({})) }],
        ["PUT", "/api/wallet/preferences", { theme: "dark" }],
        ["PUT", "/api/wallet/preferences", { preferredFiat: "USD", theme: "pink" }],
      ];
      for (const [method, path, body] of bearerCases) {
        assertRefused(await s.request(method, path, body, bearer), 400);
      }
    });
  });

  it("refuses requests without a session, or with a dead one, in the page's two shapes", async () => {
    const none = await s.request("GET", "/api/auth/totp/status");
    assertRefused(none, 401, "SESSION_REQUIRED");
    assert.equal(none.body.error, "missing bearer session");
    const dead = await s.request("GET", "/api/auth/totp/status", undefined, { authorization: "Bearer nope" });
    assertRefused(dead, 401, "SESSION_INVALID");
    assert.equal(dead.body.error, "session is expired, revoked, or unavailable");
  });

  it("signs a wallet in with its device signature and refuses a signature by another key", async () => {
    const wallet = newWallet();
    const { walletId, deviceId, auth, token } = await signIn(s, wallet);
    assert.equal(auth.status, 200);
    assert.match(walletId, /^[0-9a-f-]{36}$/);
    assert.deepEqual({ ...auth.body, accessToken: "t" }, { accessToken: "t", expiresInSeconds: 900, mfaComplete: true });
    const status = await s.request("GET", "/api/auth/wallet-access-status", undefined, { authorization: `Bearer ${token}` });
    assert.deepEqual(status.body, { walletId, status: "ACTIVE" });

    const issued = await s.request("POST", "/api/auth/challenge", { deviceId });
    assert.ok(issued.body.challenge.startsWith("VELMORANT-DEVICE-CHALLENGE-v1\n"));
    assert.ok(Buffer.byteLength(issued.body.challenge) <= 4096);
    const forged = await s.request("POST", "/api/auth/authenticate", {
      challengeId: issued.body.challengeId,
      challenge: issued.body.challenge,
      signature: newWallet().device.sign(issued.body.challenge),
    });
    assertRefused(forged, 401, "SIGNATURE_INVALID");
    const replay = await s.request("POST", "/api/auth/authenticate", {
      challengeId: issued.body.challengeId,
      challenge: issued.body.challenge,
      signature: wallet.device.sign(issued.body.challenge),
    });
    assertRefused(replay, 401, "CHALLENGE_INVALID");

    const revoked = await s.request("POST", "/api/auth/session/revoke", undefined, { authorization: `Bearer ${token}` });
    assert.equal(revoked.status, 200);
    assertRefused(await s.request("GET", "/api/auth/totp/status", undefined, { authorization: `Bearer ${token}` }), 401, "SESSION_INVALID");
  });

  it("answers 409 with the wallet id for a known identity and enrols a recovery device signed by the identity key", async () => {
    const wallet = newWallet();
    const first = await signIn(s, wallet);
    const again = await s.request("POST", "/api/auth/register", { ...wallet.registration(), devicePublicKey: newWallet().device.publicKey });
    assertRefused(again, 409, "WALLET_ALREADY_REGISTERED");
    assert.equal(again.body.walletId, first.walletId);

    const device = newWallet().device;
    const nonce = crypto.randomUUID();
    const expiresAt = new Date(Date.now() + 120_000).toISOString();
    const text = ["VELMORANT-RECOVERY-DEVICE-ENROLL-v1", first.walletId, device.publicKey, nonce, expiresAt].join("\n");
    const body = { walletId: first.walletId, devicePublicKey: device.publicKey, nonce, expiresAt };
    assertRefused(await s.request("POST", "/api/auth/device/recovery-enroll", { ...body, signature: device.sign(text) }), 401, "SIGNATURE_INVALID");
    const enrolled = await s.request("POST", "/api/auth/device/recovery-enroll", { ...body, signature: wallet.identity.sign(text) });
    assert.equal(enrolled.status, 200);
    assert.match(enrolled.body.deviceId, /^[0-9a-f-]{36}$/);
    assertRefused(await s.request("POST", "/api/auth/device/recovery-enroll", { ...body, signature: wallet.identity.sign(text) }), 409, "NONCE_REUSED");
  });

  it("enrols TOTP, then requires it, takes each backup code once, and refuses a step used before", async () => {
    const wallet = newWallet();
    const { token } = await signIn(s, wallet);
    const bearer = { authorization: `Bearer ${token}` };
    const { secret } = (await s.request("POST", "/api/auth/totp/enroll", undefined, bearer)).body;
    assert.match(secret, /^[A-Z2-7]{32}$/);
    const now = Date.now();
    const verified = await s.request("POST", "/api/auth/totp/verify", { code: codeAt(secret, now), backupCodeFormat: "hex128-v2" }, bearer);
    assert.equal(verified.body.verified, true);
    const codes = verified.body.backupCodes;
    assert.equal(new Set(codes).size, 10);
    for (const code of codes) assert.match(code, /^[0-9A-F]{32}$/);

    const missing = await signIn(s, wallet);
    assertRefused(missing.auth, 401, "TOTP_REQUIRED");
    const sameStep = await signIn(s, wallet, { totpCode: codeAt(secret, now) });
    assertRefused(sameStep.auth, 401, "TOTP_INVALID");
    const nextStep = await signIn(s, wallet, { totpCode: codeAt(secret, now + 30_000) });
    assert.equal(nextStep.auth.status, 200);

    const backup = await signIn(s, wallet, { backupCode: codes[0] });
    assert.equal(backup.auth.status, 200);
    const reused = await signIn(s, wallet, { backupCode: codes[0] });
    assertRefused(reused.auth, 401, "BACKUP_CODE_INVALID");
    const lower = await signIn(s, wallet, { backupCode: codes[1].toLowerCase() });
    assert.equal(lower.auth.status, 200);
  });

  it("answers each region code by control, and a reply that breaks the record's rules", async () => {
    const region = async () => (await s.request("GET", "/api/region/access")).body;
    for (const code of ["UK_REGION_BLOCKED", "REGION_UNVERIFIED", "VPN_PROXY_BLOCKED", "VPN_STATUS_UNVERIFIED", "VPN_POLICY_UNAVAILABLE"]) {
      assert.equal((await s.request("POST", "/standin/control/region", { code })).status, 200);
      assert.deepEqual(await region(), { normalAccess: false, canCreateWallet: false, recoveryAvailable: true, code });
    }
    await s.request("POST", "/standin/control/region", { code: null, invalid: true });
    assert.deepEqual(await region(), { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: "UK_REGION_BLOCKED" });
    assertRefused(await s.request("POST", "/standin/control/region", { code: "ELSEWHERE" }), 400, "INVALID_REQUEST");
    assertRefused(await s.request("POST", "/standin/control/region", { code: null, invalid: "yes" }), 400, "INVALID_REQUEST");
    await s.request("POST", "/standin/control/region", { code: null });
    assert.deepEqual(await region(), { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: null });
  });

  it("holds a wallet by control: 423 at sign-in and SECURITY_HOLD in the access status", async () => {
    const wallet = newWallet();
    const { walletId, token } = await signIn(s, wallet);
    assert.equal((await s.request("POST", "/standin/control/hold", { walletId, held: true })).status, 200);
    assert.equal((await s.request("GET", "/api/auth/wallet-access-status", undefined, { authorization: `Bearer ${token}` })).body.status, "SECURITY_HOLD");
    assertRefused((await signIn(s, wallet)).auth, 423, "WALLET_SECURITY_HOLD");
    await s.request("POST", "/standin/control/hold", { walletId, held: false });
    assert.equal((await signIn(s, wallet)).auth.status, 200);
  });

  it("marks a wallet's authenticator unavailable, or enrols one, by control", async () => {
    const wallet = newWallet();
    const { walletId, token } = await signIn(s, wallet);
    const bearer = { authorization: `Bearer ${token}` };
    assertRefused(await s.request("POST", "/standin/control/totp", { walletId: "not-a-uuid", available: false }), 400, "INVALID_REQUEST");
    assert.equal((await s.request("POST", "/standin/control/totp", { walletId, available: false })).status, 200);
    assert.deepEqual((await s.request("GET", "/api/auth/totp/status", undefined, bearer)).body, { enabled: false, available: false });
    assertRefused(await s.request("POST", "/api/auth/totp/enroll", undefined, bearer), 503, "TOTP_UNAVAILABLE");
    await s.request("POST", "/standin/control/totp", { walletId, available: true });
    assert.deepEqual((await s.request("GET", "/api/auth/totp/status", undefined, bearer)).body, { enabled: false, available: true });

    const enrolled = (await s.request("POST", "/standin/control/totp", { walletId, enrolled: true })).body;
    assert.equal(enrolled.enrolled, true);
    assert.match(enrolled.secret, /^[A-Z2-7]{16,}$/);
    assert.equal(new Set(enrolled.backupCodes).size, 10);
    assertRefused((await signIn(s, wallet)).auth, 401, "TOTP_REQUIRED");
    assert.equal((await signIn(s, wallet, { totpCode: codeAt(enrolled.secret, Date.now()) })).auth.status, 200);
    assert.equal((await signIn(s, wallet, { backupCode: enrolled.backupCodes[0] })).auth.status, 200);

    await s.request("POST", "/standin/control/totp", { walletId, enrolled: false });
    assert.equal((await signIn(s, wallet)).auth.status, 200);
  });

  it("grants a restore in the core's format, asks for the second factor, locks after five bad codes", async () => {
    const wallet = newWallet();
    const { token } = await signIn(s, wallet);
    const bearer = { authorization: `Bearer ${token}` };
    const { secret } = (await s.request("POST", "/api/auth/totp/enroll", undefined, bearer)).body;
    const enrolled = await s.request("POST", "/api/auth/totp/verify", { code: codeAt(secret, Date.now()), backupCodeFormat: "hex128-v2" }, bearer);
    const codes = enrolled.body.backupCodes;

    const restoredDevice = newWallet().device;
    const request = `VELMORANT-WALLET-RESTORE-REQUEST-v1\n${JSON.stringify([
      "ab".repeat(32), wallet.identity.publicKey, wallet.transaction.publicKey, restoredDevice.publicKey, wallet.address, Date.now() + 300_000,
    ])}`;
    const proof = wallet.identity.sign(request);
    const authorize = (/** @type {Record<string, string>} */ extra = {}) =>
      s.request("POST", "/api/auth/wallet-restore/authorize", { request, proof, ...extra });
    assert.deepEqual((await authorize()).body, { status: "MFA_REQUIRED" });
    assertRefused(await s.request("POST", "/api/auth/wallet-restore/authorize", { request, proof: restoredDevice.sign(request) }), 401, "SIGNATURE_INVALID");
    const granted = await authorize({ backupCode: codes[0] });
    assert.equal(granted.body.status, "APPROVED");
    const payload = Buffer.from(granted.body.payloadBase64, "base64");
    const restoreKey = createPublicKey({
      key: Buffer.concat([Buffer.from("302a300506032b6570032100", "hex"), Buffer.from(s.keys.restoreGrant.publicHex, "hex")]),
      format: "der",
      type: "spki",
    });
    assert.ok(verify(null, payload, restoreKey, Buffer.from(granted.body.signatureBase64, "base64")));
    const grant = JSON.parse(payload.toString("utf8"));
    assert.deepEqual(Object.keys(grant), ["purpose", "requestHash", "issuedAtUnixMs", "expiresAtUnixMs", "mfaRequired", "factor"]);
    assert.equal(grant.purpose, "VELMORANT-WALLET-RESTORE-GRANT-v1");
    assert.equal(grant.requestHash, createHash("sha256").update(request).digest("hex"));
    assert.equal(grant.expiresAtUnixMs - grant.issuedAtUnixMs, 60_000);
    assert.deepEqual([grant.mfaRequired, grant.factor], [true, "backup"]);

    const hash = createHash("sha256").update(request).digest("hex");
    const proofText = ["VELMORANT-WALLET-RESTORE-COMPLETE-v1", hash, granted.body.payloadBase64, granted.body.signatureBase64].join("\n");
    const completeBody = { request, payloadBase64: granted.body.payloadBase64, signatureBase64: granted.body.signatureBase64 };
    assertRefused(await s.request("POST", "/api/auth/wallet-restore/complete", { ...completeBody, deviceProof: wallet.device.sign(proofText) }), 401, "SIGNATURE_INVALID");
    const completed = await s.request("POST", "/api/auth/wallet-restore/complete", { ...completeBody, deviceProof: restoredDevice.sign(proofText) });
    assert.equal(completed.status, 200);
    assert.equal(completed.body.mfaComplete, true);
    assert.equal(completed.body.expiresInSeconds, 900);
    assertRefused(await s.request("POST", "/api/auth/wallet-restore/complete", { ...completeBody, deviceProof: restoredDevice.sign(proofText) }), 401, "RESTORE_GRANT_INVALID");

    for (let i = 1; i <= 4; i += 1) assert.equal((await authorize({ totpCode: "000000" })).body.status, codeAt(secret, Date.now()) === "000000" ? "APPROVED" : "MFA_REJECTED");
    assert.equal((await authorize({ totpCode: "000000" })).body.status, "MFA_LOCKED");
    assert.equal((await authorize({ backupCode: codes[1] })).body.status, "MFA_LOCKED");
  });

  it("turns its control switches: region, second factor, incomplete sessions and the clock", async () => {
    await s.request("POST", "/standin/control/region", { code: "VPN_PROXY_BLOCKED" });
    assert.deepEqual((await s.request("GET", "/api/region/access")).body, {
      normalAccess: false,
      canCreateWallet: false,
      recoveryAvailable: true,
      code: "VPN_PROXY_BLOCKED",
    });
    await s.request("POST", "/standin/control/region", { code: null });
    assert.equal((await s.request("GET", "/api/region/access")).body.normalAccess, true);

    const wallet = newWallet();
    await s.request("POST", "/standin/control/totp-required", { required: true });
    assertRefused((await signIn(s, wallet)).auth, 401, "TOTP_REQUIRED");
    await s.request("POST", "/standin/control/totp-required", { required: false });

    await s.request("POST", "/standin/control/mfa-incomplete", { enabled: true });
    const incomplete = await signIn(s, wallet);
    assert.equal(incomplete.auth.body.mfaComplete, false);
    const bearer = { authorization: `Bearer ${incomplete.token}` };
    assertRefused(await s.request("GET", "/api/wallet/summary", undefined, bearer), 403, "MFA_REQUIRED");
    assert.equal((await s.request("GET", "/api/auth/totp/status", undefined, bearer)).body.enabled, false);
    await s.request("POST", "/standin/control/mfa-incomplete", { enabled: false });

    const issued = await s.request("POST", "/api/auth/challenge", { deviceId: wallet.ids.deviceId });
    await s.request("POST", "/standin/control/clock", { offsetMs: 121_000 });
    const late = await s.request("POST", "/api/auth/authenticate", {
      challengeId: issued.body.challengeId,
      challenge: issued.body.challenge,
      signature: wallet.device.sign(issued.body.challenge),
    });
    assertRefused(late, 401, "CHALLENGE_EXPIRED");
    await s.request("POST", "/standin/control/clock", { offsetMs: 0 });

    assert.equal((await s.request("POST", "/standin/control/reset", {})).status, 200);
    assert.deepEqual((await s.request("GET", "/standin/control/state")).body.wallets, []);
  });

  it("speaks CORS to the desktop window's origin only", async () => {
    const preflight = await s.request("OPTIONS", "/api/auth/register", undefined, {
      origin: "velmorant://app",
      "access-control-request-method": "POST",
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get("access-control-allow-origin"), "velmorant://app");
    assert.equal(preflight.headers.get("access-control-allow-methods"), "GET, POST, PUT, DELETE");
    assert.equal(preflight.headers.get("access-control-allow-headers"), "authorization, content-type, if-none-match");
    const read = await s.request("GET", "/api/healthz", undefined, { origin: "velmorant://app" });
    assert.equal(read.headers.get("access-control-expose-headers"), "ETag");
    assertRefused(await s.request("GET", "/api/healthz", undefined, { origin: "http://localhost:5173" }), 403, "ORIGIN_REFUSED");
    assertRefused(await s.request("POST", "/standin/control/reset", {}, { origin: "velmorant://app" }), 403, "ORIGIN_REFUSED");
  });

  it("fails the next request on request: a 500, then an HTML 502", async () => {
    await s.request("POST", "/standin/control/fail-next", { mode: "500" });
    assertRefused(await s.request("GET", "/api/healthz"), 500);
    await s.request("POST", "/standin/control/fail-next", { mode: "html502" });
    const html = await s.request("GET", "/api/healthz");
    assert.equal(html.status, 502);
    assert.match(html.headers.get("content-type") ?? "", /^text\/html/);
    assert.equal((await s.request("GET", "/api/healthz")).status, 200);
  });

  it("fails only requests to a named path, every time while persistent, until switched off", async () => {
    await s.request("POST", "/standin/control/fail-next", { mode: "500", path: "/api/market/btc-rates", persist: true });
    assert.equal((await s.request("GET", "/api/healthz")).status, 200);
    assertRefused(await s.request("GET", "/api/market/btc-rates"), 500);
    assertRefused(await s.request("GET", "/api/market/btc-rates"), 500);
    await s.request("POST", "/standin/control/fail-next", { mode: "off" });
    assert.equal((await s.request("GET", "/api/market/btc-rates")).status, 200);
    assert.equal((await s.request("POST", "/standin/control/fail-next", { mode: "500", path: "healthz" })).status, 400);
  });
});

describe("answers only its own host name", () => {
  /** @type {Awaited<ReturnType<typeof startStandin>>} */
  let s;
  before(async () => {
    s = await startStandin();
  });
  after(async () => {
    await s.close();
  });

  /**
   * A raw request with the given Host header (fetch would put its own).
   * @param {string} path
   * @param {string | null} host
   * @returns {Promise<{ status: number, body: any }>}
   */
  function withHost(path, host) {
    const port = Number(new URL(s.base).port);
    /** @type {Record<string, string>} */
    const headers = host === null ? {} : { host };
    return new Promise((resolve, reject) => {
      const req = request({ host: "127.0.0.1", port, path, method: "GET", headers, setHost: host !== null }, (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (chunk) => (text += chunk));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, body: text === "" ? null : JSON.parse(text) }));
      });
      req.on("error", reject);
      req.end();
    });
  }

  it("serves its loopback names with its port", async () => {
    const port = new URL(s.base).port;
    for (const host of [`127.0.0.1:${port}`, `localhost:${port}`, `LocalHost:${port}`, `[::1]:${port}`]) {
      assert.equal((await withHost("/api/market/btc-rates", host)).status, 200, host);
    }
  });

  it("refuses any other Host with 421, control endpoints included", async () => {
    const port = new URL(s.base).port;
    const foreign = [
      `attacker.example:${port}`,
      `127.0.0.1.nip.io:${port}`,
      "127.0.0.1",
      `127.0.0.1:${Number(port) + 1}`,
      `localhost.:${port}`,
      `0.0.0.0:${port}`,
      `127.0.0.2:${port}`,
    ];
    for (const host of foreign) {
      for (const path of ["/api/market/btc-rates", "/standin/control/state"]) {
        const reply = await withHost(path, host);
        assert.equal(reply.status, 421, `${host} ${path}`);
        assertRefused(reply, 421, "MISDIRECTED_REQUEST");
      }
    }
    // Without any Host the HTTP layer itself refuses an HTTP/1.1 request.
    assert.equal((await withHost("/standin/control/state", null)).status, 400);
  });
});

describe("stand-in process", () => {
  it("serves no control endpoint without --control", async () => {
    const s = await startStandin({ control: false });
    try {
      assertRefused(await s.request("POST", "/standin/control/reset", {}), 404, "NOT_FOUND");
    } finally {
      await s.close();
    }
  });

  it("says so clearly when its port is busy, and writes its key file for its owner only", async () => {
    const busy = createServer();
    await new Promise((resolve) => busy.listen(0, "127.0.0.1", () => resolve(undefined)));
    const address = busy.address();
    const port = typeof address === "object" && address !== null ? address.port : 0;
    const keyFile = join(mkdtempSync(join(tmpdir(), "standin-")), "keys.json");
    try {
      const child = spawn(process.execPath, [join(here, "../server.mjs"), "--keys", keyFile, "--port", String(port)], { stdio: ["ignore", "pipe", "pipe"] });
      let stderr = "";
      child.stderr.on("data", (chunk) => (stderr += chunk));
      const code = await new Promise((resolve) => child.on("exit", resolve));
      assert.equal(code, 1);
      assert.match(stderr, new RegExp(`port ${port} on 127\\.0\\.0\\.1 is already in use`));
      assert.equal(statSync(keyFile).mode & 0o777, 0o600);
    } finally {
      busy.close();
    }
  });
});
