// A screen's first read, started as it renders: only for a key the cache holds nothing for, only
// for a query that is on, and retried as the cache would retry it.

import { QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFirstFetch } from "./first-fetch";

let client: QueryClient;
beforeEach(() => {
  vi.useFakeTimers();
  client = new QueryClient();
});
afterEach(() => {
  client.clear();
  vi.useRealTimers();
});

describe("startFirstFetch", () => {
  it.each([
    ["an empty cache, query on", undefined, false, 1],
    ["an empty cache, query on by name", true, false, 1],
    ["a query that is off", false, false, 0],
    ["a query that decides by a function", () => true, false, 0],
    ["a key the cache already holds", undefined, true, 0],
  ])("%s", async (_case, enabled, cached, fetches) => {
    const queryFn = vi.fn(async () => "fresh");
    if (cached) client.setQueryData(["k"], "cached");
    startFirstFetch(client, { queryKey: ["k"], queryFn, enabled });
    startFirstFetch(client, { queryKey: ["k"], queryFn, enabled });
    expect(queryFn).toHaveBeenCalledTimes(fetches);
    await vi.runAllTimersAsync();
    expect(client.getQueryData(["k"])).toBe(fetches === 1 ? "fresh" : cached ? "cached" : undefined);
  });

  it.each([
    ["the cache's default of 3", undefined, 4],
    ["the query's own count", 1, 2],
  ])("retries a failing read by %s", async (_case, retry, calls) => {
    const queryFn = vi.fn(async () => {
      throw new Error("HTTP 503");
    });
    startFirstFetch(client, { queryKey: ["k"], queryFn, retry });
    await vi.runAllTimersAsync();
    expect(queryFn).toHaveBeenCalledTimes(calls);
    expect(client.getQueryState(["k"])?.status).toBe("error");
  });
});
