// The activity filter: its criteria, their defaults, the service query they make and the count
// of active criteria the Filters button shows.

import type { ActivitySort, GetActivityParams } from "../../api/activity";
import { customBounds, endInstantText, presetBounds, startInstantText, type DatePreset } from "./date-range";

export const AMOUNT_TYPES = ["any", "exact", "min", "max", "range"] as const;
export type AmountType = (typeof AMOUNT_TYPES)[number];

export const TYPE_FILTERS = ["private", "external-bitcoin", "incoming", "outgoing"] as const;
export type TypeFilter = (typeof TYPE_FILTERS)[number];

export const STATUS_FILTERS = [
  "queued",
  "pending",
  "processing",
  "completed",
  "confirmed",
  "broadcast",
  "failed",
  "rejected",
  "cancelled",
  "reversed",
  "secured",
] as const;
export type StatusFilter = (typeof STATUS_FILTERS)[number];

export const SORTS: readonly ActivitySort[] = ["newest", "oldest", "highest", "lowest"];
export const DEFAULT_SORT: ActivitySort = "newest";

export interface ActivityFilter {
  search: string;
  walletSearch: string;
  transactionSearch: string;
  datePreset: DatePreset;
  customDateFrom?: Date;
  customDateTo?: Date;
  amountType: AmountType;
  /** Amounts in sats as decimal texts, stored only when what was typed parsed. */
  amountExact?: string;
  amountMin?: string;
  amountMax?: string;
  type?: TypeFilter;
  status?: StatusFilter;
}

export const DEFAULT_FILTER: Readonly<ActivityFilter> = Object.freeze({
  search: "",
  walletSearch: "",
  transactionSearch: "",
  datePreset: "allTime",
  amountType: "any",
});

export type CriterionId = "date" | "amount" | "type" | "status" | "wallet" | "transaction";
export const CRITERIA: readonly CriterionId[] = ["date", "amount", "type", "status", "wallet", "transaction"];

/** True when the criterion narrows the list (and so has a chip and a dot). */
export function criterionActive(filter: ActivityFilter, id: CriterionId): boolean {
  switch (id) {
    case "date":
      return filter.datePreset !== "allTime" &&
        (filter.datePreset !== "custom" || filter.customDateFrom !== undefined || filter.customDateTo !== undefined);
    case "amount":
      return storedAmounts(filter).length > 0;
    case "type":
      return filter.type !== undefined;
    case "status":
      return filter.status !== undefined;
    case "wallet":
      return filter.walletSearch.trim() !== "";
    case "transaction":
      return filter.transactionSearch.trim() !== "";
  }
}

export function activeCriteria(filter: ActivityFilter): CriterionId[] {
  return CRITERIA.filter((id) => criterionActive(filter, id));
}

/** The filter with one criterion back at its default. */
export function withoutCriterion(filter: ActivityFilter, id: CriterionId): ActivityFilter {
  switch (id) {
    case "date":
      return { ...filter, datePreset: "allTime", customDateFrom: undefined, customDateTo: undefined };
    case "amount":
      return { ...filter, amountType: "any", amountExact: undefined, amountMin: undefined, amountMax: undefined };
    case "type":
      return { ...filter, type: undefined };
    case "status":
      return { ...filter, status: undefined };
    case "wallet":
      return { ...filter, walletSearch: "" };
    case "transaction":
      return { ...filter, transactionSearch: "" };
  }
}

/** The amount bounds the amount type uses, each only when stored. */
export function storedAmounts(filter: ActivityFilter): Array<["amountSats" | "minAmountSats" | "maxAmountSats", string]> {
  switch (filter.amountType) {
    case "exact":
      return filter.amountExact === undefined ? [] : [["amountSats", filter.amountExact]];
    case "min":
      return filter.amountMin === undefined ? [] : [["minAmountSats", filter.amountMin]];
    case "max":
      return filter.amountMax === undefined ? [] : [["maxAmountSats", filter.amountMax]];
    case "range": {
      const bounds: Array<["minAmountSats" | "maxAmountSats", string]> = [];
      if (filter.amountMin !== undefined) bounds.push(["minAmountSats", filter.amountMin]);
      if (filter.amountMax !== undefined) bounds.push(["maxAmountSats", filter.amountMax]);
      return bounds;
    }
    case "any":
      return [];
  }
}

/** The service query parameters of a filter at `now` (the presets follow the local calendar). */
export function filterParams(filter: ActivityFilter, now: Date): GetActivityParams {
  const params: GetActivityParams = {};
  if (filter.search !== "") params.search = filter.search;
  if (filter.walletSearch !== "") params.walletSearch = filter.walletSearch;
  if (filter.transactionSearch !== "") params.transactionSearch = filter.transactionSearch;
  const bounds = filter.datePreset === "custom"
    ? customBounds(filter.customDateFrom, filter.customDateTo)
    : presetBounds(filter.datePreset, now);
  if (bounds.from !== undefined) params.from = startInstantText(bounds.from);
  if (bounds.to !== undefined) params.to = endInstantText(bounds.to);
  for (const [name, value] of storedAmounts(filter)) params[name] = value;
  if (filter.type !== undefined) params.type = filter.type;
  if (filter.status !== undefined) params.status = filter.status;
  return params;
}
