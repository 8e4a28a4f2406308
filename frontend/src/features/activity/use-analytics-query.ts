// The analytics query of the page, refetched the refresh interval after the last walk ended
// (not on a fixed clock: a long history may take longer to walk than the interval itself), and
// never while a walk runs. Like the cache's own interval it waits while the window is hidden;
// coming back, the focus refetch applies the same rule.
// The first walk of a session starts as the view renders (see first-fetch.ts).

import { focusManager, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { startFirstFetch } from "../../api/first-fetch";
import { ANALYTICS_REFETCH_MS, analyticsQueryOptions } from "./activity-queries";
import type { ActivityPageReader } from "./fetch-all-activity";

export function useAnalyticsQuery(identity: string | null, read?: ActivityPageReader) {
  const client = useQueryClient();
  const options = analyticsQueryOptions(identity, read);
  // Only when the cache holds nothing for this session yet: every later walk keeps the rules below.
  startFirstFetch(client, options);
  const query = useQuery(options);
  const { fetchStatus, dataUpdatedAt, errorUpdatedAt, refetch } = query;
  const enabled = identity !== null;

  useEffect(() => {
    const ended = Math.max(dataUpdatedAt, errorUpdatedAt);
    // Before the first walk has ended the visit's own fetch is the one that counts.
    if (!enabled || fetchStatus !== "idle" || ended === 0) return undefined;
    let timer = setTimeout(function due() {
      if (focusManager.isFocused()) void refetch({ cancelRefetch: false });
      else timer = setTimeout(due, ANALYTICS_REFETCH_MS);
    }, Math.max(0, ended + ANALYTICS_REFETCH_MS - Date.now()));
    return () => clearTimeout(timer);
  }, [enabled, fetchStatus, dataUpdatedAt, errorUpdatedAt, refetch]);

  return query;
}
