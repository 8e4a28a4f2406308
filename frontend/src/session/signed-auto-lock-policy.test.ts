import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeDesktop, type FakeDesktop } from "../testing/fake-desktop";
import { installFakeService, type FakeService } from "../testing/fake-service";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
const identity = { current: WALLET as string | null };
const session = { walletId: WALLET, deviceId: "d", accessToken: "T", mfaComplete: true, local: {} };

vi.mock("./desktop-session", () => ({
  getWalletSessionIdentitySnapshot: () => identity.current,
  getDesktopSession: async () => session,
}));

const { applySavedNeverPolicy, cancelPendingNeverPolicy, onAutoLockPolicyChanged, syncSignedAutoLockPolicy, FULL_SESSION_REQUIRED, SESSION_CHANGED } =
  await import("./signed-auto-lock-policy");

let desktop: FakeDesktop;
let service: FakeService;
let policy: string;

beforeEach(() => {
  identity.current = WALLET;
  policy = "15m";
  desktop = installFakeDesktop();
  service = installFakeService();
  service.on("POST /api/auth/auto-lock/signed-policy", { body: { payload: "UA==", signature: "SIG" } });
  desktop.invoke.mockImplementation(async (command: string) => {
    if (command === "begin_auto_lock_policy_sync") return "ab".repeat(32);
    if (command === "apply_signed_auto_lock_policy") {
      policy = "never";
      return null;
    }
    if (command === "security_status") return { state: "UNLOCKED", native_boundary: true, auto_lock_policy: policy };
    return null;
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const commands = () => desktop.invoke.mock.calls.map((call) => call[0] as string);

describe("signed auto-lock policy", () => {
  it("asks for a nonce, fetches the policy signed for it and applies it, telling every listener", async () => {
    const heard = vi.fn();
    const stop = onAutoLockPolicyChanged(heard);
    await syncSignedAutoLockPolicy(session as never);
    stop();
    expect(commands()).toEqual(["begin_auto_lock_policy_sync", "apply_signed_auto_lock_policy"]);
    const [call] = service.callsTo("POST /api/auth/auto-lock/signed-policy");
    expect(call!.body).toEqual({ nonce: "ab".repeat(32) });
    expect(call!.headers.get("authorization")).toBe("Bearer T");
    expect(desktop.invoke).toHaveBeenLastCalledWith("apply_signed_auto_lock_policy", { payload: "UA==", signature: "SIG" });
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("refuses a session without its second factor and still tells the listeners", async () => {
    const heard = vi.fn();
    const stop = onAutoLockPolicyChanged(heard);
    await expect(syncSignedAutoLockPolicy({ ...session, mfaComplete: false } as never)).rejects.toThrow(FULL_SESSION_REQUIRED);
    stop();
    expect(commands()).toEqual([]);
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("a timed choice retires queued and running applications before they reach the native side", async () => {
    const first = syncSignedAutoLockPolicy(session as never);
    const second = syncSignedAutoLockPolicy(session as never);
    cancelPendingNeverPolicy();
    await expect(first).rejects.toThrow(FULL_SESSION_REQUIRED);
    await expect(second).rejects.toThrow(FULL_SESSION_REQUIRED);

    const base = desktop.invoke.getMockImplementation()!;
    desktop.invoke.mockImplementation(async (command: string, args?: unknown) => {
      if (command === "begin_auto_lock_policy_sync") cancelPendingNeverPolicy();
      return base(command, args);
    });
    await expect(syncSignedAutoLockPolicy(session as never)).rejects.toThrow(SESSION_CHANGED);
    expect(commands()).not.toContain("apply_signed_auto_lock_policy");
    expect(service.callsTo("POST /api/auth/auto-lock/signed-policy")).toHaveLength(0);
  });

  it("applies a stored never once while running, and not at all when the native side already says never", async () => {
    await Promise.all([applySavedNeverPolicy(WALLET), applySavedNeverPolicy(WALLET)]);
    expect(commands().filter((c) => c === "apply_signed_auto_lock_policy")).toHaveLength(1);
    desktop.invoke.mockClear();
    await applySavedNeverPolicy(WALLET);
    expect(commands()).toEqual(["security_status"]);
  });

  it("leaves another wallet's stored never alone, and keeps the timed policy when the service fails", async () => {
    await applySavedNeverPolicy("9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f");
    expect(commands()).toEqual([]);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    service.on("POST /api/auth/auto-lock/signed-policy", { status: 503, body: { code: "DOWN" } });
    await applySavedNeverPolicy(WALLET);
    expect(warn).toHaveBeenCalledWith("[AUTO_LOCK_DEV] Saved Never policy not applied; timed protection retained.");
    expect(policy).toBe("15m");
    warn.mockRestore();
  });
});
