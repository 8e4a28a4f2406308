// The two service reads of the activity pages with their timings: one log page every 5 seconds
// while shown; the whole history for analytics every 30 seconds, fresh for 10, retried once.
//
// A walk of the whole history can take longer than its refresh interval, so analytics is not
// refetched on a fixed clock: the next walk is due the interval after the last one ended, and no
// walk starts while one runs (see use-analytics-query.ts for the timer).

import { queryOptions, type Query } from "@tanstack/react-query";
import { activityQueryOptions, getGetActivityQueryKey, type GetActivityParams } from "../../api/activity";
import { sessionQueryKey } from "../../api/session-query-key";
import { fetchAllActivity, type ActivityPageReader } from "./fetch-all-activity";

export const LOG_REFETCH_MS = 5_000;
export const ANALYTICS_REFETCH_MS = 30_000;
export const ANALYTICS_FRESH_MS = 10_000;

export const activityLogQueryOptions = (params: GetActivityParams, identity: string | null) => ({
  ...activityQueryOptions(params, identity),
  refetchInterval: LOG_REFETCH_MS,
});

/** When the query's last walk ended (succeeded or failed for good), 0 before the first. */
export function lastWalkEnded(query: Pick<Query, "state">): number {
  return Math.max(query.state.dataUpdatedAt, query.state.errorUpdatedAt);
}

/** True when no walk runs and the refresh interval has passed since the last one ended. */
export function analyticsWalkDue(query: Pick<Query, "state">, now = Date.now()): boolean {
  return query.state.fetchStatus === "idle" && now - lastWalkEnded(query) >= ANALYTICS_REFETCH_MS;
}

export const analyticsQueryOptions = (identity: string | null, read?: ActivityPageReader) =>
  queryOptions({
    queryKey: sessionQueryKey([...getGetActivityQueryKey(), "analytics-v1"], identity),
    queryFn: ({ signal }) => fetchAllActivity(signal, read),
    enabled: identity !== null,
    staleTime: ANALYTICS_FRESH_MS,
    retry: 1,
    // Each refetch the cache would start by itself (a visit, focus, a reconnect) waits for the
    // interval after the last walk too; the timer of the interval is useAnalyticsQuery's.
    refetchOnMount: (query) => analyticsWalkDue(query),
    refetchOnWindowFocus: (query) => analyticsWalkDue(query),
    refetchOnReconnect: (query) => analyticsWalkDue(query),
  });
