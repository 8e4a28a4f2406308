import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const native = vi.hoisted(() => ({ status: vi.fn(), activityHeartbeat: vi.fn() }));
const session = vi.hoisted(() => ({
  getDesktopSession: vi.fn(),
  recordAuditEvent: vi.fn(),
  resetDesktopSession: vi.fn(),
  uploadAuditEvents: vi.fn(),
}));
vi.mock("../native-wallet", () => ({ nativeWallet: native }));
vi.mock("../session/desktop-session", () => session);

const { startSessionWatcher } = await import("./session-watcher");

describe("session watcher", () => {
  let target: EventTarget;
  let clock: number;
  const navigate = vi.fn();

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

  const start = () => startSessionWatcher({ navigate, now: () => clock, target: target as unknown as Window });

  it.each([
    ["UNLOCKED", false],
    ["SECURITY_HOLD", false],
    ["LOCKED", true],
  ])("a %s status every 15 s: leaves for setup %s", async (state, leaves) => {
    native.status.mockResolvedValue({ state });
    const stop = start();
    await vi.advanceTimersByTimeAsync(14_999);
    expect(native.status).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(native.status).toHaveBeenCalledTimes(1);
    if (leaves) {
      expect(session.recordAuditEvent).toHaveBeenCalledWith("WALLET_LOCKED", "w-1");
      expect(session.resetDesktopSession).toHaveBeenCalled();
      expect(navigate).toHaveBeenCalledWith("/wallet-setup");
    } else {
      expect(navigate).not.toHaveBeenCalled();
      expect(session.resetDesktopSession).not.toHaveBeenCalled();
    }
    stop();
  });

  it("still drops the session when none can be had for the audit record, and ignores failed status checks", async () => {
    native.status.mockRejectedValueOnce(new Error("core unreachable")).mockResolvedValue({ state: "LOCKED" });
    session.getDesktopSession.mockRejectedValue(new Error("wallet is locked"));
    const stop = start();
    await vi.advanceTimersByTimeAsync(15_000);
    expect(navigate).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(15_000);
    expect(session.recordAuditEvent).not.toHaveBeenCalled();
    expect(session.resetDesktopSession).toHaveBeenCalledTimes(1);
    expect(navigate).toHaveBeenCalledWith("/wallet-setup");
    stop();
  });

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
