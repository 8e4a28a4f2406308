// The words of the filter: preset, type and status labels, and the text of each active chip.

import { satsUnit, txText, type Locale, type TxTextKey } from "../../i18n";
import { storedAmounts, type ActivityFilter, type CriterionId, type StatusFilter, type TypeFilter } from "./activity-filter";
import { activityExtraText, filterText } from "./activity-texts";
import type { DatePreset } from "./date-range";
import { figureLocale, groupedInteger } from "../../lib/figures";

export const PRESET_KEYS: Readonly<Record<DatePreset, TxTextKey>> = {
  today: "txToday",
  yesterday: "txYesterday",
  last7Days: "txLast7Days",
  lastWeek: "txLastWeek",
  thisMonth: "txThisMonth",
  lastMonth: "txLastMonth",
  thisYear: "txThisYear",
  lastYear: "txLastYear",
  allTime: "txAllTime",
  custom: "txCustomRange",
};

export function typeLabel(locale: Locale, type: TypeFilter): string {
  switch (type) {
    case "private":
      return txText(locale, "txPrivateBalance");
    case "external-bitcoin":
      return activityExtraText(locale, "externalBitcoin");
    case "incoming":
      return txText(locale, "txIncoming");
    case "outgoing":
      return txText(locale, "txOutgoing");
  }
}

export function statusLabel(locale: Locale, status: StatusFilter): string {
  return txText(locale, `txStatus${status.charAt(0).toUpperCase()}${status.slice(1)}` as TxTextKey);
}

/** A chosen day as year, short month and day in the locale. */
export function pickedDayText(locale: Locale, day: Date): string {
  return new Intl.DateTimeFormat(figureLocale(locale), { year: "numeric", month: "short", day: "numeric" }).format(day);
}

const MISSING_END = "...";

function satsNumber(locale: Locale, sats: string): string {
  return groupedInteger(BigInt(sats), locale);
}

function amountChip(locale: Locale, filter: ActivityFilter): string {
  const bounds = new Map(storedAmounts(filter));
  const exact = bounds.get("amountSats");
  const min = bounds.get("minAmountSats");
  const max = bounds.get("maxAmountSats");
  const unit = satsUnit(locale);
  if (exact !== undefined) return `${txText(locale, "txExactly")} ${satsNumber(locale, exact)} ${unit}`;
  if (min !== undefined && max !== undefined) return `${satsNumber(locale, min)} - ${satsNumber(locale, max)} ${unit}`;
  if (min !== undefined) return `${txText(locale, "txAtLeast")} ${satsNumber(locale, min)} ${unit}`;
  return `${txText(locale, "txAtMost")} ${satsNumber(locale, max ?? "0")} ${unit}`;
}

function dateChip(locale: Locale, filter: ActivityFilter): string {
  if (filter.datePreset !== "custom") return txText(locale, PRESET_KEYS[filter.datePreset]);
  const format = new Intl.DateTimeFormat(figureLocale(locale), { month: "short", day: "numeric" });
  const from = filter.customDateFrom === undefined ? MISSING_END : format.format(filter.customDateFrom);
  const to = filter.customDateTo === undefined ? MISSING_END : format.format(filter.customDateTo);
  return `${from} - ${to}`;
}

/** The text of an active criterion's chip. */
export function chipText(locale: Locale, filter: ActivityFilter, id: CriterionId): string {
  switch (id) {
    case "date":
      return dateChip(locale, filter);
    case "amount":
      return amountChip(locale, filter);
    case "type":
      return `${filterText(locale, "type")}: ${filter.type === undefined ? "" : typeLabel(locale, filter.type)}`;
    case "status":
      return `${filterText(locale, "status")}: ${filter.status === undefined ? "" : statusLabel(locale, filter.status)}`;
    case "wallet":
      return `${filterText(locale, "walletAddress")}: ${filter.walletSearch}`;
    case "transaction":
      return `${filterText(locale, "transactionId")}: ${filter.transactionSearch}`;
  }
}

