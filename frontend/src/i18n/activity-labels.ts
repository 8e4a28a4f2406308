// The activity log's labels, shared with the overview's recent activity: the event titles the
// service writes in English ("External Bitcoin Send", "Regtest deposit", "Private transfer"),
// counters and the copy failure. Other locales' labels come with each locale's chunk ("fr-CA"
// holds the French ones); until it has loaded, English.

import { chunkedEntry, defineChunkedTable } from "./chunked-table";
import { fillPlaceholders } from "./lookups";

const labelsEn = {
  externalBitcoinSend: "External Bitcoin Send",
  regtestDeposit: "Regtest deposit",
  privateTransfer: "Private transfer",
  confirmations: "Confirmations",
  showing: "Showing {from}–{to} of {total}",
  noResults: "0 results",
  loading: "Loading…",
  copyUnavailable: "Copy unavailable. Select the transaction ID to copy it manually.",
} as const;

export type ActivityLabelKey = keyof typeof labelsEn;

export const activityLabelTable = defineChunkedTable("activityLabels", "activity labels", labelsEn);

/** An activity label of the locale; numbers in the locale's grouping, in Western digits as every figure. */
export function activityLabel(locale: string, key: ActivityLabelKey, numbers?: Readonly<Record<string, number>>): string {
  const entry = chunkedEntry(activityLabelTable, locale);
  if (numbers === undefined) return entry[key];
  const format = new Intl.NumberFormat(locale, { numberingSystem: "latn" });
  return fillPlaceholders(entry[key], Object.fromEntries(Object.entries(numbers).map(([name, value]) => [name, format.format(value)])));
}
