// What every read operation of the generated client shares: its options, its query options and
// its hook, which adds the query key to the query result.

import { queryOptions, useQuery, type QueryKey, type UseQueryOptions, type UseQueryResult } from "@tanstack/react-query";
import { customFetch } from "./custom-fetch";

export interface ReadHookOptions<T> {
  query?: Partial<Omit<UseQueryOptions<T, unknown, T, QueryKey>, "queryFn">>;
  request?: RequestInit;
}

export type ReadHookResult<T> = UseQueryResult<T, unknown> & { queryKey: QueryKey };

/** GET a URL of the client and check the reply with the operation's reader. */
export async function readJson<T>(url: string, read: (value: unknown) => T, request?: RequestInit): Promise<T> {
  return read(await customFetch<unknown>(url, { ...request, method: "GET" }));
}

export function readQueryOptions<T>(
  defaultKey: QueryKey,
  run: (request: RequestInit) => Promise<T>,
  options: ReadHookOptions<T> = {},
) {
  const { query, request } = options;
  return queryOptions<T, unknown, T, QueryKey>({
    ...query,
    queryKey: query?.queryKey ?? defaultKey,
    queryFn: ({ signal }) => run({ ...request, signal }),
  });
}

export function useReadOperation<T>(options: ReturnType<typeof readQueryOptions<T>>): ReadHookResult<T> {
  const result = useQuery(options);
  return { ...result, queryKey: options.queryKey };
}

/** Appends the members of a parameter object as a query: absent values left out, null as "null". */
export function withQuery(path: string, params: Record<string, unknown> | undefined): string {
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(params ?? {})) {
    if (value === undefined) continue;
    search.append(key, value === null ? "null" : String(value));
  }
  const text = search.toString();
  return text === "" ? path : `${path}?${text}`;
}
