// The activity and analytics pages' own texts, one table per group (the log's labels, which the
// overview shares, are in the i18n folder). Other locales' texts come with each locale's chunk
// ("fr-CA" holds the French ones); until it has loaded, English.

import { chunkedEntry, defineChunkedTable } from "../../i18n/chunked-table";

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

export type ActivityFilterKey = keyof typeof filterEn;
export type AnalyticsKey = keyof typeof analyticsEn;
export type ActivityExtraKey = keyof typeof extraEn;

export const activityFilterTable = defineChunkedTable("activityFilters", "activity filters", filterEn);
export const analyticsTable = defineChunkedTable("activityAnalytics", "activity analytics", analyticsEn);
export const activityExtraTable = defineChunkedTable("activityControls", "activity controls", extraEn);

export function filterText(locale: string, key: ActivityFilterKey): string {
  return chunkedEntry(activityFilterTable, locale)[key];
}

export function analyticsText(locale: string, key: AnalyticsKey): string {
  return chunkedEntry(analyticsTable, locale)[key];
}

export function activityExtraText(locale: string, key: ActivityExtraKey): string {
  return chunkedEntry(activityExtraTable, locale)[key];
}
