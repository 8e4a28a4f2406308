// The service session in the real window against the stand-in wallet service: sign-in with the
// wallet's real native signatures, authenticator enrolment and verification, a security hold
// switched on the stand-in, and a restore authorized by the service, committed natively and
// completed with the device's proof. Fails unless VELMORANT_DESKTOP_BINARY names the program and the
// stand-in (with --control) answers; see run.sh, which starts it.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSession, type DriverSession } from "./driver";
import { CURRENT_SESSION, pageModules } from "./in-page";
import { waitUntil } from "./pages/window";
import { automationArgs, freshDataDir } from "./pages/window-session";
import { control, desktopBinary, requireStandin, totpCode } from "./standin";

const binary = desktopBinary();
const PASSWORD = "Session-Horse-Battery-7";
await requireStandin();

interface Session {
  walletId: string;
  deviceId: string;
  accessToken: string;
  mfaComplete: boolean;
  local: { wallet_id: string; wallet_identity_public_key: string; device_public_key: string };
}

describe("service session against the stand-in", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let words: string[] = [];
  let localWalletId = "";
  let serviceWalletId = "";
  let identityKey = "";
  let secret = "";
  let backupCodes: string[] = [];

  const bearer = (token: string) => ({ authorization: `Bearer ${token}` });
  const current = () => page.call<Session>("session", "getDesktopSession");

  beforeAll(async () => {
    await control("reset", {});
    const args = automationArgs();
    // A data directory of its own: a fresh wallet list, and no wait for the instance lock of a
    // program another test file has just closed.
    const data = freshDataDir("service-session-");
    session = await openSession({ binary: binary!, args, env: { ...process.env, XDG_DATA_HOME: data } });
    page = pageModules(session.driver);
    const deadline = Date.now() + 120_000;
    for (;;) {
      try {
        await page.call("bridge", "status");
        await page.call("session", "getWalletHoldSnapshot");
        break;
      } catch (error) {
        if (Date.now() > deadline) throw error;
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    }
  });

  afterAll(async () => {
    await session?.close();
  });

  it("signs in with the device key of a new wallet", async () => {
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Session Wallet", PASSWORD,
    );
    words = staged.recovery_words;
    localWalletId = staged.wallet.wallet_id;
    await page.call("bridge", "verifyRecoveryWords", localWalletId, staged.verification_indices,
      staged.verification_indices.map((i) => words[i - 1]));

    const signedIn = await current();
    expect(signedIn.mfaComplete).toBe(true);
    expect(signedIn.walletId).toMatch(/^[0-9a-f-]{36}$/);
    expect(signedIn.local.wallet_id).toBe(localWalletId);
    serviceWalletId = signedIn.walletId;
    identityKey = signedIn.local.wallet_identity_public_key;
    expect(await page.call("session", "getWalletSessionIdentitySnapshot")).toBe(serviceWalletId);

    // Only this wallet's records: a window of an earlier test file still closing may sign its own
    // wallet in again after the reset (the overview keeps asking the service). The sign-in sends
    // its audit event after it has answered: wait until the service has it.
    const own = await waitUntil(async () => {
      const state = await control("state");
      const records = (state.wallets as Array<{ identityKey: string; auditEvents: number }>).filter((wallet) => wallet.identityKey === identityKey);
      return records.some((wallet) => wallet.auditEvents > 0) ? records : undefined;
    }, "the sign-in's audit event at the service");
    expect(own).toEqual([expect.objectContaining({ walletId: serviceWalletId, identityKey, auditEvents: 1 })]);
  });

  it("enrols an authenticator, verifies it and then needs it to sign in", async () => {
    const { accessToken } = await current();
    const enrolled = await page.call<{ secret: string }>("runtime", "apiRequest", "/auth/totp/enroll", {
      method: "POST", headers: bearer(accessToken),
    });
    secret = enrolled.secret;
    expect(secret).toMatch(/^[A-Z2-7]{32}$/);
    const verified = await page.call<{ verified: boolean; backupCodes: string[] }>("runtime", "apiRequest", "/auth/totp/verify", {
      method: "POST", headers: bearer(accessToken), cache: "no-store",
      body: JSON.stringify({ code: totpCode(secret, Date.now()), backupCodeFormat: "hex128-v2" }),
    });
    expect(verified.verified).toBe(true);
    backupCodes = verified.backupCodes;
    expect(new Set(backupCodes).size).toBe(10);
    for (const code of backupCodes) expect(code).toMatch(/^[0-9A-F]{32}$/);

    await page.call("session", "resetDesktopSession");
    const refused = await page.failure("session", "getDesktopSession");
    expect(refused).toMatchObject({ code: "TOTP_REQUIRED", status: 401 });

    const withCode = await page.call<Session>("session", "authenticateWithTotp", totpCode(secret, Date.now() + 30_000));
    expect(withCode).toMatchObject({ walletId: serviceWalletId, mfaComplete: true });
  });

  it("shows a hold switched on the service and leaves it once the wallet is active again", async () => {
    expect(await page.call("session", "verifyCurrentWalletAccess", CURRENT_SESSION)).toBe(true);
    await control("hold", { walletId: serviceWalletId, held: true });
    expect(await page.call("session", "verifyCurrentWalletAccess", CURRENT_SESSION)).toBe(false);
    expect(await page.call("session", "getWalletHoldSnapshot")).toBe(identityKey);
    expect(await page.call("session", "getWalletSessionIdentitySnapshot")).toBeNull();

    const held = await page.failure("session", "authenticateWithTotp", backupCodes[0], true);
    expect(held).toMatchObject({ code: "WALLET_SECURITY_HOLD", status: 423 });
    expect(await page.call("session", "getWalletHoldSnapshot")).toBe(identityKey);

    await control("hold", { walletId: serviceWalletId, held: false });
    await page.call("session", "authenticateWithTotp", backupCodes[0], true);
    expect(await page.call("session", "getWalletHoldSnapshot")).toBeNull();

    const reused = await page.failure("session", "authenticateWithTotp", backupCodes[0], true);
    expect(reused).toMatchObject({ code: "BACKUP_CODE_INVALID" });
  });

  it("restores the wallet under a grant of the service and completes the restored session", async () => {
    await page.call("session", "resetDesktopSession");
    await page.call("bridge", "lock");
    await page.call("bridge", "remove", localWalletId, PASSWORD);

    const prepared = await page.call<{ attemptId: string; request: string; proof: string }>(
      "bridge", "prepareRestore", words.join(" "), PASSWORD, "Restored Session Wallet", "", PASSWORD,
    );
    const authorize = (extra: Record<string, string> = {}) =>
      page.call<{ status: string; payloadBase64?: string; signatureBase64?: string }>(
        "runtime", "apiRequest", "/auth/wallet-restore/authorize",
        { method: "POST", body: JSON.stringify({ request: prepared.request, proof: prepared.proof, ...extra }) },
      );
    expect((await authorize()).status).toBe("MFA_REQUIRED");
    const wrong = totpCode(secret, Date.now()) === "000000" ? "111111" : "000000";
    expect((await authorize({ totpCode: wrong })).status).toBe("MFA_REJECTED");
    const grant = await authorize({ backupCode: backupCodes[1]! });
    expect(grant.status).toBe("APPROVED");
    const payload = JSON.parse(Buffer.from(grant.payloadBase64!, "base64").toString("utf8")) as Record<string, unknown>;
    expect(Object.keys(payload)).toEqual(["purpose", "requestHash", "issuedAtUnixMs", "expiresAtUnixMs", "mfaRequired", "factor"]);
    expect(payload).toMatchObject({ purpose: "VELMORANT-WALLET-RESTORE-GRANT-v1", mfaRequired: true, factor: "backup" });

    const restored = await page.call<{ wallet_id: string; device_public_key: string }>(
      "bridge", "commitRestore", prepared.attemptId, grant.payloadBase64, grant.signatureBase64,
    );
    expect(restored.wallet_id).toBe(localWalletId);

    const completed = await page.call<Session>(
      "session", "completeRestoredDesktopSession", restored, prepared.request, grant.payloadBase64, grant.signatureBase64,
    );
    expect(completed).toMatchObject({ walletId: serviceWalletId, mfaComplete: true });
    expect(completed.local.device_public_key).toBe(restored.device_public_key);
    expect(await page.call("session", "getWalletSessionIdentitySnapshot")).toBe(serviceWalletId);
  });
});
