// The whole activity history of the wallet, page after page under one abort signal, checked to
// be one consistent list: the same total throughout, each id once, and exactly the total.

import { getActivity, type ActivityItem, type ActivityPage, type GetActivityParams } from "../../api/activity";

export const ANALYTICS_PAGE_SIZE = 100;
export const ANALYTICS_PAGE_LIMIT = 500;

export type ActivityPageReader = (params: GetActivityParams, request: RequestInit) => Promise<ActivityPage>;

function cancelled(signal: AbortSignal): boolean {
  return signal.aborted;
}

export async function fetchAllActivity(signal: AbortSignal, read: ActivityPageReader = getActivity): Promise<ActivityItem[]> {
  const collected: ActivityItem[] = [];
  const seen = new Set<string>();
  let total: number | undefined;
  for (let page = 1; page <= ANALYTICS_PAGE_LIMIT; page += 1) {
    if (cancelled(signal)) throw new Error("Request cancelled");
    const reply: unknown = await read({ page, pageSize: ANALYTICS_PAGE_SIZE, sort: "newest" }, { signal });
    if (cancelled(signal)) throw new Error("Request cancelled");
    const { items, total: pageTotal, page: replyPage } = (reply ?? {}) as Partial<ActivityPage>;
    if (!Array.isArray(items) || !Number.isSafeInteger(pageTotal) || (pageTotal as number) < 0 || replyPage !== page) {
      throw new Error("Invalid activity page");
    }
    if (total === undefined) total = pageTotal as number;
    else if (pageTotal !== total) throw new Error("Activity changed during pagination");
    for (const item of items) {
      const id = (item as { id?: unknown } | null)?.id;
      if (typeof id !== "string" || seen.has(id)) throw new Error("Inconsistent activity history");
      seen.add(id);
      collected.push(item);
    }
    if (collected.length === total) return collected;
    if (items.length === 0 || collected.length > total) throw new Error("Incomplete activity history");
  }
  throw new Error("Activity exceeds local analytics limit");
}
