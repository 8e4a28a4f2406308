import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type SecurityHandler = (event: string) => void;
const native = vi.hoisted(() => ({ status: vi.fn(), activityHeartbeat: vi.fn(), onSecurityChange: vi.fn() }));
const session = vi.hoisted(() => ({
  getDesktopSession: vi.fn(),
  getWalletSessionIdentitySnapshot: vi.fn(),
  subscribeDesktopSession: vi.fn(),
  recordAuditEvent: vi.fn(),
  resetDesktopSession: vi.fn(),
  uploadAuditEvents: vi.fn(),
}));
vi.mock("../native-bridge/native-wallet", () => ({ nativeWallet: native }));
vi.mock("../session/desktop-session", () => session);

const { startLockWatcher, startSessionWatcher } = await import("./session-watcher");

describe("lock watcher", () => {
  const navigate = vi.fn();
  let handlers: SecurityHandler[];
  let identity: string | null;
  let sessionListener: ((s: unknown) => void) | undefined;

  beforeEach(() => {
    vi.useFakeTimers();
    vi.clearAllMocks();
    handlers = [];
    identity = "w-1";
    native.onSecurityChange.mockImplementation(async (handler: SecurityHandler) => {
      handlers.push(handler);
      return () => handlers.splice(handlers.indexOf(handler), 1);
    });
    session.getWalletSessionIdentitySnapshot.mockImplementation(() => identity);
    session.subscribeDesktopSession.mockImplementation((listener: (s: unknown) => void) => {
      sessionListener = listener;
      return () => (sessionListener = undefined);
    });
  });
  afterEach(() => vi.useRealTimers());

  const start = (path: string) => startLockWatcher({ navigate, path: () => path });

  it.each<[string, string, string, boolean, boolean]>([
    // state, route, signed in, drops the session, leaves for setup
    ["UNLOCKED", "/send", "yes", false, false],
    ["LOCKED", "/send", "yes", true, true],
    ["SECURITY_HOLD", "/send", "yes", true, false],
    ["SECURITY_HOLD", "/wallet-setup", "yes", true, false],
    ["LOCKED", "/wallet-setup", "yes", true, false],
    ["LOCKED", "/wallet-setup", "no", false, false],
    ["LOCKED", "/activity", "no", false, true],
  ])("a %s status every 15 s on %s, signed in %s: drops %s, leaves %s", async (state, path, signedIn, drops, leaves) => {
    identity = signedIn === "yes" ? "w-1" : null;
    native.status.mockResolvedValue({ state });
    const stop = start(path);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(native.status).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(native.status).toHaveBeenCalledTimes(1);
    expect(session.resetDesktopSession).toHaveBeenCalledTimes(drops ? 1 : 0);
    expect(session.recordAuditEvent.mock.calls).toEqual(drops && state === "LOCKED" ? [["WALLET_LOCKED", "w-1"]] : []);
    expect(navigate.mock.calls).toEqual(leaves ? [["/wallet-setup"]] : []);
    stop();
  });

  it.each<[string, string, boolean]>([
    ["SECURITY_HOLD", "/wallet-setup", false],
    ["SECURITY_HOLD", "/dashboard", false],
    ["IDLE_LOCKED", "/send", false],
    ["LOCKED", "/dashboard", true],
    ["LOCKED", "/wallet-setup/authenticator", false],
  ])("the native %s event on %s drops the session at once (leaves: %s)", async (event, path, leaves) => {
    native.status.mockResolvedValue({ state: "UNLOCKED" });
    const stop = start(path);
    await vi.advanceTimersByTimeAsync(0);
    handlers.forEach((handler) => handler(event));
    expect(session.resetDesktopSession).toHaveBeenCalledTimes(1);
    expect(navigate.mock.calls).toEqual(leaves ? [["/wallet-setup"]] : []);
    stop();
    expect(handlers).toEqual([]);
  });

  it("follows the published session and ignores failed status checks", async () => {
    identity = null;
    native.status.mockRejectedValueOnce(new Error("core unreachable")).mockResolvedValue({ state: "SECURITY_HOLD" });
    const stop = start("/wallet-setup");
    await vi.advanceTimersByTimeAsync(15_000);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(session.resetDesktopSession).not.toHaveBeenCalled();
    sessionListener?.({ walletId: "w-2" });
    await vi.advanceTimersByTimeAsync(15_000);
    expect(session.resetDesktopSession).toHaveBeenCalledTimes(1);
    stop();
  });
});

describe("session watcher", () => {
  let target: EventTarget;
  let clock: number;

  beforeEach(() => {
    vi.useFakeTimers();
    vi.clearAllMocks();
    target = new EventTarget();
    clock = 0;
    native.activityHeartbeat.mockResolvedValue(null);
    session.getDesktopSession.mockResolvedValue({ walletId: "w-1", accessToken: "token-1" });
    session.uploadAuditEvents.mockResolvedValue(undefined);
  });
  afterEach(() => vi.useRealTimers());

  const start = () => startSessionWatcher({ now: () => clock, target: target as unknown as Window });

  it("uploads audit events every minute and when the window comes online", async () => {
    native.status.mockResolvedValue({ state: "UNLOCKED" });
    const stop = start();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(session.uploadAuditEvents).toHaveBeenCalledTimes(1);
    expect(session.uploadAuditEvents).toHaveBeenCalledWith("token-1", "w-1");
    target.dispatchEvent(new Event("online"));
    await vi.advanceTimersByTimeAsync(0);
    expect(session.uploadAuditEvents).toHaveBeenCalledTimes(2);
    stop();
  });

  it("sends a heartbeat on the first activity, then only after more than a minute; nothing after stop", () => {
    const stop = start();
    const act = (type: string, at: number) => {
      clock = at;
      target.dispatchEvent(new Event(type));
    };
    act("click", 5);
    act("keydown", 30_000);
    act("scroll", 60_005);
    expect(native.activityHeartbeat).toHaveBeenCalledTimes(1);
    act("scroll", 60_006);
    expect(native.activityHeartbeat).toHaveBeenCalledTimes(2);
    stop();
    act("click", 200_000);
    expect(native.activityHeartbeat).toHaveBeenCalledTimes(2);
  });
});
