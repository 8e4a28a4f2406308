// GET /api/activity: one page of the signed-in wallet's activity.

import { readJson, readQueryOptions, useReadOperation, withQuery, type ReadHookOptions } from "./read-operation";
import { list, members, num, text } from "./read-record";
import { sessionQueryKey } from "./session-query-key";

export type ActivitySort = "newest" | "oldest" | "highest" | "lowest";
export type ActivityPageSize = 25 | 50 | 100;

export interface GetActivityParams {
  page?: number;
  pageSize?: ActivityPageSize;
  sort?: ActivitySort;
  [filter: string]: string | number | boolean | null | undefined;
}

export interface ActivityItem extends Record<string, unknown> {
  id: string;
}

export interface ActivityPage {
  items: ActivityItem[];
  total: number;
  page: number;
}

const readItem = members<ActivityItem>({ id: text });
export const readActivityPage = members<ActivityPage & Record<string, unknown>>({
  items: list(readItem),
  total: num,
  page: num,
});

export const getGetActivityUrl = (params?: GetActivityParams) => withQuery("/api/activity", params);
export const getGetActivityQueryKey = (params?: GetActivityParams) =>
  params === undefined ? (["/api/activity"] as const) : (["/api/activity", params] as const);

export const getActivity = (params?: GetActivityParams, request?: RequestInit): Promise<ActivityPage> =>
  readJson(getGetActivityUrl(params), (value) => readActivityPage(value, "activity page"), request);

export const getGetActivityQueryOptions = (params?: GetActivityParams, options?: ReadHookOptions<ActivityPage>) =>
  readQueryOptions(getGetActivityQueryKey(params), (request) => getActivity(params, request), options);

export const useGetActivity = (params?: GetActivityParams, options?: ReadHookOptions<ActivityPage>) =>
  useReadOperation(getGetActivityQueryOptions(params, options));

/** A page of the signed-in wallet's activity, cached under its session and asked only while there is one. */
export const activityQueryOptions = (params: GetActivityParams, identity: string | null) =>
  getGetActivityQueryOptions(params, {
    query: { queryKey: sessionQueryKey(getGetActivityQueryKey(params), identity), enabled: identity !== null },
  });
