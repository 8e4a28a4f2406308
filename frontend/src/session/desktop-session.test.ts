import { createHash } from "node:crypto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeDesktop, type FakeDesktop } from "../testing/fake-desktop";
import { installFakeService, type FakeService } from "../testing/fake-service";
import { waitUntil } from "../testing/wait";

const ORIGIN = "https://api.example.test";
const WALLET_ID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const DEVICE_ID = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const IDENTITY_KEY = "aWRlbnRpdHkta2V5LWlkZW50aXR5LWtleS1pZGVudGk=";
const HOLD_KEY = `velmorant:hold:v1:${ORIGIN}/api/auth/wallet-access-status:${IDENTITY_KEY}`;

const LOCAL = {
  wallet_id: "00112233445566778899aabbccddeeff",
  wallet_name: "Main",
  wallet_identity_public_key: IDENTITY_KEY,
  transaction_public_key: "dHJhbnNhY3Rpb24ta2V5LXRyYW5zYWN0aW9uLWtleS0=",
  device_public_key: "ZGV2aWNlLWtleS1kZXZpY2Uta2V5LWRldmljZS1rZXk=",
  velmorant_address: "velmo1pqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
  wallet_kind: "full",
  capabilities: { can_unlock: true, can_sign: true, can_authenticate: true, can_bind_server: true, can_withdraw: true },
};

type Session = typeof import("./desktop-session");

let desktop: FakeDesktop;
let service: FakeService;
let wall = 1_800_000_000_000;
let mono = 1_000;
let tokens = 0;

function nativeCommands(record: unknown = LOCAL) {
  desktop.invoke.mockImplementation(async (command: string) => {
    if (command === "get_public_wallet_info") return record;
    if (command === "sign_auth_challenge" || command === "sign_recovery_device_enrollment") return { signature: "c2ln" };
    return null;
  });
}

function happyService(authenticate: Record<string, unknown> = {}) {
  service.on("POST /api/auth/register", { body: { walletId: WALLET_ID, deviceId: DEVICE_ID } });
  service.on("POST /api/auth/challenge", { body: { challengeId: "ch-1", challenge: "sign me" } });
  service.on("POST /api/auth/authenticate", () => ({
    body: { accessToken: `tok-${++tokens}`, expiresInSeconds: 900, mfaComplete: true, ...authenticate },
  }));
  service.on("GET /api/auth/wallet-access-status", { body: { walletId: WALLET_ID, status: "ACTIVE" } });
  service.on("POST /api/auth/session/revoke", { body: { revoked: true } });
  service.on("POST /api/audit/events", (call) => ({
    body: { accepted: true, acceptedCount: (call.body as { events: unknown[] }).events.length },
  }));
}

async function load(storage?: Map<string, string>): Promise<Session> {
  vi.resetModules();
  desktop = installFakeDesktop({ storage: Object.fromEntries(storage ?? []) });
  nativeCommands();
  return import("./desktop-session");
}

function revokedTokens(): string[] {
  return service.callsTo("POST /api/auth/session/revoke").map((call) => call.headers.get("authorization")!);
}

async function settle(): Promise<void> {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
}

beforeEach(() => {
  vi.stubEnv("VITE_VELMORANT_API_ORIGIN", ORIGIN);
  vi.spyOn(Date, "now").mockImplementation(() => wall);
  vi.spyOn(performance, "now").mockImplementation(() => mono);
  vi.spyOn(console, "warn").mockImplementation(() => {});
  service = installFakeService();
  tokens = 0;
});

afterEach(() => {
  vi.unstubAllEnvs();
});

describe("sign-in", () => {
  it("gives two callers one register, one challenge and one authenticate", async () => {
    const session = await load();
    happyService();
    const [a, b] = await Promise.all([session.getDesktopSession(), session.getDesktopSession()]);
    expect(a).toBe(b);
    for (const route of ["POST /api/auth/register", "POST /api/auth/challenge", "POST /api/auth/authenticate"]) {
      expect(service.callsTo(route)).toHaveLength(1);
    }
    expect(a).toMatchObject({ walletId: WALLET_ID, deviceId: DEVICE_ID, accessToken: "tok-1", mfaComplete: true });
    expect(session.getWalletSessionIdentitySnapshot()).toBe(WALLET_ID);
    expect(desktop.invoke).toHaveBeenCalledWith("bind_server_wallet", { localWalletId: LOCAL.wallet_id, serverWalletId: WALLET_ID });
    expect(await session.getDesktopSession()).toBe(a);
  });

  it("ends a sign-in reset while it waits for /auth/authenticate as superseded, revoking its token once", async () => {
    const session = await load();
    happyService();
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    service.on("POST /api/auth/authenticate", async () => {
      await gate;
      return { body: { accessToken: "tok-late", expiresInSeconds: 900, mfaComplete: true } };
    });
    const pending = session.getDesktopSession();
    await waitUntil(() => expect(service.callsTo("POST /api/auth/authenticate")).toHaveLength(1));
    session.resetDesktopSession();
    session.resetDesktopSession();
    release();
    await expect(pending).rejects.toBeInstanceOf(session.SessionSupersededError);
    await settle();
    expect(revokedTokens()).toEqual(["Bearer tok-late"]);
    expect(session.getWalletSessionIdentitySnapshot()).toBeNull();
  });

  it.each([0, 86401, 1.5, "900", null])("refuses expiresInSeconds %s and revokes the token", async (expiresInSeconds) => {
    const session = await load();
    happyService({ expiresInSeconds });
    await expect(session.getDesktopSession()).rejects.toThrow(session.INVALID_SESSION_EXPIRY);
    expect(revokedTokens()).toEqual(["Bearer tok-1"]);
  });

  it.each([
    [{ enabled: false }, undefined],
    [{ enabled: true }, "The server did not confirm completed Authenticator verification."],
    [{ enabled: "no" }, "The server could not confirm this wallet's Authenticator policy."],
  ])("without mfaComplete, a TOTP status of %o gives %s", async (status, failure) => {
    const session = await load();
    happyService({ mfaComplete: undefined });
    service.on("GET /api/auth/totp/status", { body: { ...status, available: true } });
    const outcome = session.getDesktopSession();
    if (failure === undefined) {
      await expect(outcome).resolves.toMatchObject({ mfaComplete: true });
      expect(revokedTokens()).toEqual([]);
    } else {
      await expect(outcome).rejects.toThrow(failure);
      expect(revokedTokens()).toEqual(["Bearer tok-1"]);
    }
    expect(service.callsTo("GET /api/auth/totp/status")[0]!.headers.get("authorization")).toBe("Bearer tok-1");
  });

  it("refuses an mfaComplete that is not a boolean", async () => {
    const session = await load();
    happyService({ mfaComplete: "yes" });
    await expect(session.getDesktopSession()).rejects.toThrow(session.INVALID_SECURITY_STATE);
    expect(revokedTokens()).toEqual(["Bearer tok-1"]);
  });

  it("enrols this device as a recovery device once when the identity is already registered", async () => {
    const session = await load();
    happyService();
    service.on("POST /api/auth/register", { status: 409, body: { code: "WALLET_ALREADY_REGISTERED", walletId: WALLET_ID } });
    service.on("POST /api/auth/device/recovery-enroll", { body: { deviceId: "dev-2" } });
    const signed = await session.getDesktopSession();
    expect(signed).toMatchObject({ walletId: WALLET_ID, deviceId: "dev-2" });
    expect(service.callsTo("POST /api/auth/register")).toHaveLength(1);
    const [enrol] = service.callsTo("POST /api/auth/device/recovery-enroll");
    const body = enrol!.body as Record<string, string>;
    expect(Object.keys(body)).toEqual(["walletId", "devicePublicKey", "nonce", "expiresAt", "signature"]);
    expect(Date.parse(body.expiresAt!)).toBe(wall + 120_000);
    expect(desktop.invoke).toHaveBeenCalledWith("sign_recovery_device_enrollment", {
      walletId: WALLET_ID,
      devicePublicKey: LOCAL.device_public_key,
      nonce: body.nonce,
      expiresAt: body.expiresAt,
    });
    expect(service.callsTo("POST /api/auth/challenge")[0]!.body).toEqual({ deviceId: "dev-2" });
  });

  it("passes any other register failure through", async () => {
    const session = await load();
    happyService();
    service.on("POST /api/auth/register", { status: 409, body: { code: "DEVICE_KEY_IN_USE", error: "in use" } });
    await expect(session.getDesktopSession()).rejects.toThrow("in use");
    expect(service.callsTo("POST /api/auth/device/recovery-enroll")).toHaveLength(0);
  });

  it.each([
    [{ ...LOCAL, wallet_kind: "watch_only" }],
    [{ ...LOCAL, capabilities: { ...LOCAL.capabilities, can_authenticate: false } }],
  ])("refuses a wallet that cannot authenticate", async (record) => {
    const session = await load();
    nativeCommands(record);
    await expect(session.getDesktopSession()).rejects.toThrow(session.WATCH_ONLY_AUTHENTICATION);
    expect(service.calls).toHaveLength(0);
  });

  it("refuses outside the desktop window", async () => {
    const session = await load();
    installFakeDesktop({ href: "http://localhost:5173/" });
    await expect(session.getDesktopSession()).rejects.toThrow(session.OUTSIDE_DESKTOP);
  });

  it.each([
    [900, 870_000],
    [3600, 870_000],
    [60, 54_000],
  ])("uses a %i s token for %i ms on either clock", async (expiresInSeconds, usable) => {
    for (const clock of ["wall", "mono"] as const) {
      const session = await load();
      happyService({ expiresInSeconds });
      const first = await session.getDesktopSession();
      if (clock === "wall") wall += usable - 1;
      else mono += usable - 1;
      expect(await session.getDesktopSession()).toBe(first);
      if (clock === "wall") wall += 1;
      else mono += 1;
      const second = await session.getDesktopSession();
      expect(second).not.toBe(first);
      expect(revokedTokens()).toContain(`Bearer ${first.accessToken}`);
    }
  });
});

describe("security hold", () => {
  it("writes the flag on a 423, keeps it over a reload, and clears it once the wallet is seen active", async () => {
    let session = await load();
    happyService();
    service.on("POST /api/auth/authenticate", { status: 423, body: { code: "WALLET_SECURITY_HOLD", error: "held" } });
    const error = await session.getDesktopSession().catch((reason: unknown) => reason);
    expect(session.isWalletSecurityHold(error)).toBe(true);
    expect(desktop.storage.get(HOLD_KEY)).toBe("held");
    expect(session.getWalletHoldSnapshot()).toBe(IDENTITY_KEY);

    session = await load(desktop.storage);
    happyService();
    const seen: Array<string | null> = [];
    session.subscribeWalletHold(() => seen.push(session.getWalletHoldSnapshot()));
    await session.getDesktopSession();
    expect(seen).toEqual([IDENTITY_KEY, null]);
    expect(desktop.storage.has(HOLD_KEY)).toBe(false);
  });

  it("turns an access status of SECURITY_HOLD into the hold error and an unknown one into a failure", async () => {
    const session = await load();
    happyService();
    service.on("GET /api/auth/wallet-access-status", { body: { walletId: WALLET_ID, status: "SECURITY_HOLD" } });
    const error = await session.getDesktopSession().catch((reason: unknown) => reason);
    expect(session.isWalletSecurityHold(error)).toBe(true);
    expect((error as Error).message).toBe("Wallet temporarily restricted");
    service.on("GET /api/auth/wallet-access-status", { body: { walletId: "someone-else", status: "ACTIVE" } });
    await expect(session.getDesktopSession()).rejects.toThrow(session.INVALID_WALLET_ACCESS_STATUS);
    await settle();
    expect(revokedTokens()).toEqual(["Bearer tok-1", "Bearer tok-2"]);
  });

  it("verifyCurrentWalletAccess drops the session on a hold", async () => {
    const session = await load();
    happyService();
    const signed = await session.getDesktopSession();
    expect(await session.verifyCurrentWalletAccess(signed)).toBe(true);
    service.on("GET /api/auth/wallet-access-status", { body: { walletId: WALLET_ID, status: "SECURITY_HOLD" } });
    expect(await session.verifyCurrentWalletAccess(signed)).toBe(false);
    expect(session.getWalletHoldSnapshot()).toBe(IDENTITY_KEY);
    expect(session.getWalletSessionIdentitySnapshot()).toBeNull();
    await settle();
    expect(revokedTokens()).toEqual(["Bearer tok-1"]);
  });
});

describe("second factor and rejected sessions", () => {
  it("authenticateWithTotp sends the code and marks an incomplete session complete", async () => {
    const session = await load();
    happyService({ mfaComplete: false });
    const incomplete = await session.getDesktopSession();
    expect(session.getWalletSessionIdentitySnapshot()).toBeNull();
    const marked = await session.markDesktopSessionMfaComplete(incomplete);
    expect(marked).toMatchObject({ accessToken: incomplete.accessToken, mfaComplete: true });
    expect(session.getWalletSessionIdentitySnapshot()).toBe(WALLET_ID);

    await session.authenticateWithTotp("123456");
    expect(service.callsTo("POST /api/auth/authenticate")[1]!.body).toMatchObject({ totpCode: "123456" });
    await session.authenticateWithTotp("ABCDEF0123", true);
    expect(service.callsTo("POST /api/auth/authenticate")[2]!.body).toMatchObject({ backupCode: "ABCDEF0123" });
    await settle();
    expect(revokedTokens()).toEqual(["Bearer tok-1", "Bearer tok-2"]);
  });

  it("markDesktopSessionMfaComplete refuses another session than the one expected", async () => {
    const session = await load();
    happyService({ mfaComplete: false });
    const signed = await session.getDesktopSession();
    await expect(session.markDesktopSessionMfaComplete({ ...signed, deviceId: "other" })).rejects.toBeInstanceOf(
      session.SessionSupersededError,
    );
    expect(await session.getDesktopSession()).toBe(signed);
  });

  it("readWithDesktopSession signs in again once after a rejected session", async () => {
    const session = await load();
    happyService();
    const { apiRequest } = await import("../api/api-runtime");
    service.on("GET /api/auth/totp/status", (call) =>
      call.headers.get("authorization") === "Bearer tok-1"
        ? { status: 401, body: { code: "SESSION_INVALID", error: "session is expired, revoked, or unavailable" } }
        : { body: { enabled: false, available: true } },
    );
    const reply = await session.readWithDesktopSession((s) =>
      apiRequest("/auth/totp/status", { headers: { authorization: `Bearer ${s.accessToken}` } }),
    );
    expect(reply).toEqual({ enabled: false, available: true });
    expect(service.callsTo("POST /api/auth/authenticate")).toHaveLength(2);
  });
});

describe("audit queue", () => {
  const KEY = "velmorant.audit.queue.v1";
  const event = (n: number) => ({
    id: `00000000-0000-4000-8000-${String(n).padStart(12, "0")}`,
    type: "WALLET_LOCKED",
    occurredAt: "2027-01-01T00:00:00.000Z",
    walletId: WALLET_ID,
  });

  it("drops the oldest event when a 101st arrives", async () => {
    const session = await load(new Map([[KEY, JSON.stringify(Array.from({ length: 100 }, (_, n) => event(n)))]]));
    session.recordAuditEvent("TOTP_VERIFIED", WALLET_ID);
    const queue = JSON.parse(desktop.storage.get(KEY)!) as Array<{ id: string; type: string }>;
    expect(queue).toHaveLength(100);
    expect(queue[0]!.id).toBe(event(1).id);
    expect(queue[99]!.type).toBe("TOTP_VERIFIED");
  });

  it("rewrites a stored queue without its invalid members", async () => {
    const stored = [event(1), { ...event(2), type: "NOPE" }, { ...event(3), occurredAt: "never" }, event(4)];
    const session = await load(new Map([[KEY, JSON.stringify(stored)]]));
    const { readAuditQueue } = await import("./audit-queue");
    expect(readAuditQueue().map((e) => e.id)).toEqual([event(1).id, event(4).id]);
    expect(JSON.parse(desktop.storage.get(KEY)!)).toEqual([event(1), event(4)]);
    session.recordAuditEvent("NOT_A_TYPE" as never, WALLET_ID);
    session.recordAuditEvent("WALLET_LOCKED", "");
    expect(JSON.parse(desktop.storage.get(KEY)!)).toHaveLength(2);
  });

  it.each([
    [{ accepted: true, acceptedCount: 1 }, 2],
    [{ accepted: true }, 2],
    [{ accepted: false, acceptedCount: 2 }, 2],
    [{ accepted: true, acceptedCount: 2 }, 0],
  ])("after a reply %o, %i events stay queued", async (reply, left) => {
    const session = await load(new Map([[KEY, JSON.stringify([event(1), event(2)])]]));
    service.on("POST /api/audit/events", { body: reply });
    await session.uploadAuditEvents("tok", WALLET_ID);
    expect(JSON.parse(desktop.storage.get(KEY)!)).toHaveLength(left);
    expect(service.callsTo("POST /api/audit/events")[0]!.body).toEqual({ events: [event(1), event(2)] });
  });
});

describe("restore completion", () => {
  it("signs a four-line proof whose second line is the request's SHA-256", async () => {
    const session = await load();
    const proof = await session.restoreCompletionProof("VELMORANT-WALLET-RESTORE-REQUEST-v1\n[]", "cGF5", "c2ln");
    const lines = proof.split("\n");
    expect(lines).toHaveLength(4);
    expect(lines[0]).toBe("VELMORANT-WALLET-RESTORE-COMPLETE-v1");
    expect(lines[1]).toMatch(/^[0-9a-f]{64}$/);
    expect(lines[1]).toBe(createHash("sha256").update("VELMORANT-WALLET-RESTORE-REQUEST-v1\n[]").digest("hex"));
    expect(lines.slice(2)).toEqual(["cGF5", "c2ln"]);
    expect(proof.endsWith("\n")).toBe(false);
  });

  it.each([
    [{ expiresInSeconds: 899 }, false],
    [{ mfaComplete: false }, false],
    [{}, true],
  ])("with a reply changed by %o publishes the session: %s", async (change, ok) => {
    const session = await load();
    happyService();
    service.on("POST /api/auth/wallet-restore/complete", {
      body: { walletId: WALLET_ID, deviceId: DEVICE_ID, accessToken: "tok-r", mfaComplete: true, expiresInSeconds: 900, ...change },
    });
    const outcome = session.completeRestoredDesktopSession(LOCAL as never, "req", "cGF5", "c2ln");
    if (ok) {
      await expect(outcome).resolves.toMatchObject({ accessToken: "tok-r", mfaComplete: true });
      expect(session.getWalletSessionIdentitySnapshot()).toBe(WALLET_ID);
    } else {
      await expect(outcome).rejects.toThrow(session.INVALID_RESTORATION_SESSION);
      expect(revokedTokens()).toEqual(["Bearer tok-r"]);
    }
  });

  it("refuses a native record of another wallet", async () => {
    const session = await load();
    await expect(
      session.completeRestoredDesktopSession({ ...LOCAL, device_public_key: "other" } as never, "req", "p", "s"),
    ).rejects.toThrow(session.RESTORED_IDENTITY_CHANGED);
  });
});
