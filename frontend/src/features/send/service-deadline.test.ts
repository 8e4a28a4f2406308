import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiRuntimeError } from "../../api/api-runtime";
import { requestRouteQuote } from "./send-service";
import { postWithSession } from "./pending/payment-service";
import { SERVICE_REQUEST_TIMEOUT_MS, withDeadline } from "./service-deadline";
import type { DesktopSession } from "../../session/desktop-session";

/** A fetch that never answers until its signal aborts. */
function hangingFetch() {
  return vi.fn((_input: RequestInfo | URL, init?: RequestInit) =>
    new Promise<Response>((_resolve, reject) => {
      init?.signal?.addEventListener("abort", () => reject(init.signal!.reason));
    }),
  );
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("service calls of the payment screens", () => {
  const session = { accessToken: "token-1", walletId: "w", deviceId: "d", mfaComplete: true, local: {} } as unknown as DesktopSession;

  it.each([
    ["a route quote", () => requestRouteQuote("token-1", { destination: "bcrt1q", amountSats: "1000", tierId: "standard" })],
    ["a submission", () => postWithSession(session, "/transfers", { intent: {} })],
  ])("end %s that gets no answer at the request time-out with the unreachable-service error", async (_name, call) => {
    const fetch = hangingFetch();
    vi.stubGlobal("fetch", fetch);
    const outcome = call().then(
      () => "answered",
      (error: unknown) => error,
    );
    await vi.advanceTimersByTimeAsync(SERVICE_REQUEST_TIMEOUT_MS - 1);
    expect(fetch).toHaveBeenCalledTimes(1);
    let settled = false;
    void outcome.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const error = await outcome;
    expect(error).toBeInstanceOf(ApiRuntimeError);
    expect((error as ApiRuntimeError).kind).toBe("API_UNREACHABLE");
  });

  it("passes a caller's abort on at once and leaves no timer behind", async () => {
    const caller = new AbortController();
    const seen: AbortSignal[] = [];
    const pending = withDeadline(
      (signal) =>
        new Promise((_resolve, reject) => {
          seen.push(signal);
          signal.addEventListener("abort", () => reject(signal.reason));
        }),
      caller.signal,
    );
    caller.abort(new Error("left the page"));
    await expect(pending).rejects.toThrow("left the page");
    expect(vi.getTimerCount()).toBe(0);
    await expect(withDeadline(async (signal) => signal.aborted, caller.signal)).resolves.toBe(true);
    await expect(withDeadline(async () => "ok")).resolves.toBe("ok");
    expect(vi.getTimerCount()).toBe(0);
  });
});
