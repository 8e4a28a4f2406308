// The two service reads of the activity pages with their timings: one log page every 5 seconds
// while shown; the whole history for analytics every 30 seconds, fresh for 10, retried once.

import { queryOptions } from "@tanstack/react-query";
import { activityQueryOptions, getGetActivityQueryKey, type GetActivityParams } from "../../api/activity";
import { sessionQueryKey } from "../../api/session-query-key";
import { fetchAllActivity } from "./fetch-all-activity";

export const LOG_REFETCH_MS = 5_000;
export const ANALYTICS_REFETCH_MS = 30_000;
export const ANALYTICS_FRESH_MS = 10_000;

export const activityLogQueryOptions = (params: GetActivityParams, identity: string | null) => ({
  ...activityQueryOptions(params, identity),
  refetchInterval: LOG_REFETCH_MS,
});

export const analyticsQueryOptions = (identity: string | null) =>
  queryOptions({
    queryKey: sessionQueryKey([...getGetActivityQueryKey(), "analytics-v1"], identity),
    queryFn: ({ signal }) => fetchAllActivity(signal),
    enabled: identity !== null,
    refetchInterval: ANALYTICS_REFETCH_MS,
    staleTime: ANALYTICS_FRESH_MS,
    retry: 1,
  });
