// The activity and analytics pages' own texts, one table per group. Other locales' texts come
// with each locale's chunk ("fr-CA" holds the French ones); until it has loaded, English.

import { fillPlaceholders } from "../../i18n";
import { chunkedEntry, defineChunkedTable } from "../../i18n/chunked-table";

/** Labels of the activity log: event titles the service writes in English, counters, copy failure. */
const labelsEn = {
  externalBitcoinSend: "External Bitcoin Send",
  regtestDeposit: "Regtest deposit",
  confirmations: "Confirmations",
  showing: "Showing {from}–{to} of {total}",
  noResults: "0 results",
  loading: "Loading…",
  copyUnavailable: "Copy unavailable. Select the transaction ID to copy it manually.",
} as const;

/** The filter panel and its chips. */
const filterEn = {
  dateRange: "Date range",
  amount: "Amount",
  type: "Type",
  status: "Status",
  walletAddress: "Wallet / Address",
  transactionId: "Transaction ID",
  selectRange: "Select range",
  selectCriteria: "Select criteria",
  allTypes: "All types",
  searchWallet: "Search wallet ID or address…",
  searchTransaction: "Search TxID or reference…",
  clearAll: "Clear all",
  clearFilters: "Clear filters",
  from: "From",
  to: "To",
  min: "Min",
  max: "Max",
  removeFilter: "Remove filter",
} as const;

/** The analytics page. */
const analyticsEn = {
  view: "View Activity Analytics",
  title: "Activity Analytics",
  back: "Back to Activity Log",
  description: "Completed and confirmed Bitcoin transfers",
  day: "Day",
  month: "Month",
  year: "Year",
  earlier: "Earlier",
  later: "Later",
  sent: "Total sent",
  internal: "Internal (private)",
  external: "External (Bitcoin)",
  other: "Unclassified",
  received: "Total received",
  count: "Transactions",
  volume: "Transaction volume",
  distribution: "Outgoing transfer distribution",
  empty: "No graph data available",
  emptyDetail: "No completed or confirmed Bitcoin transfers in this period.",
  omitted: "Some records lack usable exact amounts or metadata and are excluded.",
  utc: "UTC calendar periods",
  refresh: "Refresh",
} as const;

/** Texts of controls the other tables leave unnamed. */
const extraEn = {
  externalBitcoin: "External Bitcoin",
  previousPage: "Previous page",
  nextPage: "Next page",
  amountUnit: "Amount unit",
  filterCriteria: "Filter criteria",
  activeFilters: "Active filters",
  pagination: "Pagination",
  eventId: "Event ID",
} as const;

export type ActivityLabelKey = keyof typeof labelsEn;
export type ActivityFilterKey = keyof typeof filterEn;
export type AnalyticsKey = keyof typeof analyticsEn;
export type ActivityExtraKey = keyof typeof extraEn;

export const activityLabelTable = defineChunkedTable("activityLabels", "activity labels", labelsEn);
export const activityFilterTable = defineChunkedTable("activityFilters", "activity filters", filterEn);
export const analyticsTable = defineChunkedTable("activityAnalytics", "activity analytics", analyticsEn);
export const activityExtraTable = defineChunkedTable("activityControls", "activity controls", extraEn);

/** An activity label of the locale; numbers in the locale's digits. */
export function activityLabel(locale: string, key: ActivityLabelKey, numbers?: Readonly<Record<string, number>>): string {
  const entry = chunkedEntry(activityLabelTable, locale);
  if (numbers === undefined) return entry[key];
  const format = new Intl.NumberFormat(locale);
  return fillPlaceholders(entry[key], Object.fromEntries(Object.entries(numbers).map(([name, value]) => [name, format.format(value)])));
}

export function filterText(locale: string, key: ActivityFilterKey): string {
  return chunkedEntry(activityFilterTable, locale)[key];
}

export function analyticsText(locale: string, key: AnalyticsKey): string {
  return chunkedEntry(analyticsTable, locale)[key];
}

export function activityExtraText(locale: string, key: ActivityExtraKey): string {
  return chunkedEntry(activityExtraTable, locale)[key];
}
