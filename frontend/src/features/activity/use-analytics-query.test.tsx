// @vitest-environment jsdom
// When the analytics walk runs again: never while one runs, and only the refresh interval after
// the last one ended, whatever starts it (the timer, focus, a new visit, the refresh button).

import { QueryClient, QueryClientProvider, focusManager } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import { renderToString } from "react-dom/server";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActivityPage, GetActivityParams } from "../../api/activity";
import { ANALYTICS_REFETCH_MS } from "./activity-queries";
import { useAnalyticsQuery } from "./use-analytics-query";

/** A history of one event whose every page request waits until the test answers it. */
function heldReader() {
  const waiting: Array<{ answer: () => void; fail: () => void }> = [];
  const read = vi.fn(
    (_params: GetActivityParams, _request: RequestInit) =>
      new Promise<ActivityPage>((resolve, reject) => {
        waiting.push({
          answer: () => resolve({ items: [{ id: "e1" }], total: 1, page: 1 }),
          fail: () => reject(new Error("HTTP 503")),
        });
      }),
  );
  return {
    read,
    walks: () => read.mock.calls.length,
    answer: () => settle(() => waiting.shift()!.answer()),
    fail: () => settle(() => waiting.shift()!.fail()),
  };
}

const pass = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
/** Answers a request and lets the cache tell its observers (it does so on a zero-delay timer). */
const settle = (step: () => void) =>
  act(async () => {
    step();
    await vi.advanceTimersByTimeAsync(0);
  });

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;

beforeEach(() => {
  vi.useFakeTimers();
  client = new QueryClient();
});

afterEach(() => {
  client.clear();
  focusManager.setFocused(undefined);
  vi.useRealTimers();
});

describe("the analytics walk's refresh", () => {
  it("starts no walk while one runs, however long, and the next one the interval after it ended", async () => {
    const history = heldReader();
    const { result } = renderHook(() => useAnalyticsQuery("wallet-1", history.read), { wrapper });
    expect(history.walks()).toBe(1);
    // A walk longer than the interval: neither the clock nor the refresh button starts another.
    await pass(ANALYTICS_REFETCH_MS + 15_000);
    await act(async () => void result.current.refetch({ cancelRefetch: false }));
    expect(history.walks()).toBe(1);
    await history.answer();
    expect(result.current.data).toEqual([{ id: "e1" }]);

    await pass(ANALYTICS_REFETCH_MS - 1);
    expect(history.walks()).toBe(1);
    await pass(1);
    expect(history.walks()).toBe(2);
    await pass(ANALYTICS_REFETCH_MS * 2);
    expect(history.walks()).toBe(2);
    await history.answer();
    await pass(ANALYTICS_REFETCH_MS);
    expect(history.walks()).toBe(3);
  });

  it("counts a walk that failed after its retry as ended", async () => {
    const history = heldReader();
    const { result } = renderHook(() => useAnalyticsQuery("wallet-1", history.read), { wrapper });
    await history.fail();
    await pass(1_000); // the one retry
    expect(history.walks()).toBe(2);
    await history.fail();
    expect(result.current.isError).toBe(true);
    await pass(ANALYTICS_REFETCH_MS - 1);
    expect(history.walks()).toBe(2);
    await pass(1);
    expect(history.walks()).toBe(3);
  });

  it("starts no walk when the window regains focus before the interval has passed", async () => {
    const history = heldReader();
    renderHook(() => useAnalyticsQuery("wallet-1", history.read), { wrapper });
    await history.answer();
    await pass(ANALYTICS_REFETCH_MS / 2);
    act(() => {
      focusManager.setFocused(false);
      focusManager.setFocused(true);
    });
    await pass(0);
    expect(history.walks()).toBe(1);
    await pass(ANALYTICS_REFETCH_MS / 2);
    expect(history.walks()).toBe(2);
  });

  it("shows the cached history at once on a new visit, walking again only after the interval", async () => {
    const history = heldReader();
    const visit = () => renderHook(() => useAnalyticsQuery("wallet-1", history.read), { wrapper });
    const first = visit();
    await history.answer();
    first.unmount();
    await pass(ANALYTICS_REFETCH_MS / 2);
    const second = visit();
    expect(second.result.current.data).toEqual([{ id: "e1" }]);
    await pass(0);
    expect(history.walks()).toBe(1);
    second.unmount();

    await pass(ANALYTICS_REFETCH_MS); // nothing on display: no walk
    expect(history.walks()).toBe(1);
    const third = visit();
    expect(third.result.current.data).toEqual([{ id: "e1" }]);
    await pass(0);
    expect(history.walks()).toBe(2);
  });

  it("waits while the window is hidden and walks when it is shown again", async () => {
    const history = heldReader();
    renderHook(() => useAnalyticsQuery("wallet-1", history.read), { wrapper });
    await history.answer();
    act(() => focusManager.setFocused(false));
    await pass(ANALYTICS_REFETCH_MS * 3);
    expect(history.walks()).toBe(1);
    act(() => focusManager.setFocused(true));
    await pass(0);
    expect(history.walks()).toBe(2);
  });

  it("starts the first walk as the view renders, before it is drawn, and only when the cache has nothing", async () => {
    const history = heldReader();
    function View({ identity }: { identity: string }) {
      useAnalyticsQuery(identity, history.read);
      return null;
    }
    // Rendered but never committed: no effect runs, yet the walk has started.
    renderToString(<QueryClientProvider client={client}><View identity="wallet-1" /></QueryClientProvider>);
    expect(history.walks()).toBe(1);
    // The view that then mounts joins that walk instead of starting another.
    const { result } = renderHook(() => useAnalyticsQuery("wallet-1", history.read), { wrapper });
    await pass(0);
    expect(history.walks()).toBe(1);
    await history.answer();
    expect(result.current.data).toEqual([{ id: "e1" }]);
    // A second render with the history cached starts nothing before the interval.
    renderToString(<QueryClientProvider client={client}><View identity="wallet-1" /></QueryClientProvider>);
    expect(history.walks()).toBe(1);
  });
});
