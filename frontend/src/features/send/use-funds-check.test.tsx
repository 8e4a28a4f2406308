// @vitest-environment jsdom
// The live funds check's timing: the 30 s rerun shows "checking" until its answer, and a retry asks
// at once instead of after the typing debounce; text handed over after a pause in typing is asked for
// 450 ms after its last key.
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const quotes = vi.hoisted(() => ({ request: vi.fn(), verify: vi.fn() }));
vi.mock("../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: async () => ({ accessToken: "token-1", walletId: "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f", mfaComplete: true }),
}));
vi.mock("./send-service", () => ({ requestRouteQuote: quotes.request }));
vi.mock("./quote-verification", () => ({ verifyRouteQuote: quotes.verify }));

const { useFundsCheck } = await import("./use-funds-check");
const { FUNDS_CHECK_DEBOUNCE_MS, FUNDS_CHECK_TICK_MS } = await import("./funds-check-plan");

const options = {
  fingerprint: "f-1",
  walletId: W,
  hasFeePolicy: true,
  type: "private" as const,
  recipient: "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4",
  amount: "0.001",
  recipientValid: true,
  privateBalanceSats: "500000",
  fundingSource: "private-first" as const,
  tierId: "economy",
  locale: "en-US" as const,
  composing: true,
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  quotes.request.mockReset().mockResolvedValue({ totalRequiredSats: "100500" });
  quotes.verify.mockReset().mockReturnValue({ ok: true });
});
afterEach(() => vi.useRealTimers());

describe("the funds check's reruns", () => {
  it("shows checking during the 30 s rerun, then the new answer", async () => {
    const { result } = renderHook(() => useFundsCheck(options));
    await act(() => vi.advanceTimersByTimeAsync(FUNDS_CHECK_DEBOUNCE_MS));
    expect(result.current.check?.state).toBe("ready");
    await act(() => vi.advanceTimersByTimeAsync(FUNDS_CHECK_TICK_MS - FUNDS_CHECK_DEBOUNCE_MS));
    expect(result.current.check?.state).toBe("checking");
    expect(quotes.request).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(FUNDS_CHECK_DEBOUNCE_MS));
    expect(quotes.request).toHaveBeenCalledTimes(2);
    expect(result.current.check?.state).toBe("ready");
  });

  it("retries at once", async () => {
    quotes.verify.mockReturnValueOnce({ ok: false, reason: "short" });
    const { result } = renderHook(() => useFundsCheck(options));
    await act(() => vi.advanceTimersByTimeAsync(FUNDS_CHECK_DEBOUNCE_MS));
    expect(result.current.check?.state).toBe("blocked");
    act(() => result.current.retry());
    expect(result.current.check?.state).toBe("checking");
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(quotes.request).toHaveBeenCalledTimes(2);
    expect(result.current.check?.state).toBe("ready");
  });

  it.each([
    // the text reached the form 250 ms after its last key: 200 ms are left to wait
    ["a key 250 ms before the hand-over", 250, 200],
    // a key longer ago than the wait (a tier chosen later, a policy received): the whole wait
    ["a key long before the change", 5_000, 450],
    ["no key", undefined, 450],
  ])("asks 450 ms after the change, counted from %s", async (_case, keyAgo, wait) => {
    const typedAt = keyAgo === undefined ? undefined : Date.now() - keyAgo;
    renderHook(() => useFundsCheck({ ...options, typedAt: () => typedAt }));
    await act(() => vi.advanceTimersByTimeAsync(wait - 1));
    expect(quotes.request).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(quotes.request).toHaveBeenCalledTimes(1);
  });
});
