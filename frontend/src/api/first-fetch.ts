// A screen's first read starts as the screen renders, not only once the screen (and the layout
// around it) has been drawn and its effects run: on a visit that finds nothing cached, the read is
// most of the wait. Only a key the cache holds nothing for is started here; everything later
// (refetches, intervals, retries on mount) stays with the query's own options.

import type { FetchQueryOptions, QueryClient, QueryKey } from "@tanstack/react-query";

/** The cache's own retry count for a query that names none (a prefetch would otherwise not retry). */
const DEFAULT_RETRIES = 3;

/** The members of a query's options this looks at; the whole options are handed to the cache. */
interface FirstFetchOptions {
  queryKey: QueryKey;
  queryFn?: unknown;
  enabled?: unknown;
  retry?: unknown;
}

export function startFirstFetch(client: QueryClient, options: FirstFetchOptions): void {
  // A query that is off (or decides by a function) is left to the cache.
  if ((options.enabled !== undefined && options.enabled !== true) || options.queryFn === undefined) return;
  if (client.getQueryState(options.queryKey) !== undefined) return;
  const retry = options.retry ?? client.getDefaultOptions().queries?.retry ?? DEFAULT_RETRIES;
  void client.prefetchQuery({ ...options, retry } as FetchQueryOptions);
}
