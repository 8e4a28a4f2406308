// How an activity event is presented wherever it is listed: its status label and tone, and its
// title (the route title of a balance route). The dashboard and the activity page share these rules.

import { isTxTextKey, txText, type Locale, type TxTextKey } from "../i18n";
import { activityLabel } from "../i18n/activity-labels";

export type ActivityTone = "success" | "pending" | "neutral" | "danger";

/** The members of an activity event these rules read; every one may be missing or of another type. */
export interface ActivityEventFields {
  readonly id?: unknown;
  readonly status?: unknown;
  readonly authoritativeStatus?: unknown;
  readonly transactionType?: unknown;
}

export interface ActivityStatusPresentation {
  /** "txStatus" + the status; a key `txText` may not know when the service sent an unknown status. */
  readonly labelKey: string;
  readonly tone: ActivityTone;
}

const BALANCE_ROUTE_PREFIX = "balance-route:";

const ROUTE_STATUS: ReadonlyMap<string, ActivityStatusPresentation> = new Map(
  (
    [
      ["CREATED", "txStatusNotSent", "neutral"],
      ["AUTHORIZED", "txStatusAuthorised", "pending"],
      ["RESERVED", "txStatusAuthorised", "pending"],
      ["FUNDING_PREPARED", "txStatusAwaitingSignature", "pending"],
      ["FUNDING_SIGNED", "txStatusSigned", "pending"],
      ["FUNDING_BROADCAST", "txStatusBroadcast", "pending"],
      ["FUNDING_CONFIRMING", "txStatusAwaitingBitcoinConfirmation", "pending"],
      ["BRIDGE_CONFIRMED", "txStatusFundingConfirmed", "pending"],
      ["FUNDING_PREPARING", "txStatusProcessing", "pending"],
      ["PRIVATE_CREDITED", "txStatusProcessing", "pending"],
      ["PRIVATE_TRANSFER_SUBMITTED", "txStatusProcessing", "pending"],
      ["RESERVE_WITHDRAWAL_PREPARED", "txStatusAwaitingSignature", "pending"],
      ["RESERVE_WITHDRAWAL_SIGNED", "txStatusSigned", "pending"],
      ["RESERVE_WITHDRAWAL_BROADCAST", "txStatusBroadcast", "pending"],
      ["COMPLETED", "txStatusCompleted", "success"],
      ["SETTLED", "txStatusCompleted", "success"],
      ["FAILED", "txStatusFailed", "danger"],
      ["REJECTED", "txStatusFailed", "danger"],
      ["EXPIRED", "txStatusExpired", "danger"],
      ["CANCELLED", "txStatusCancelled", "danger"],
      ["FROZEN", "txStatusFrozen", "danger"],
    ] as const
  ).map(([status, labelKey, tone]) => [status, { labelKey, tone }]),
);

const SUCCESS_STATUSES: ReadonlySet<string> = new Set(["completed", "confirmed", "secured"]);
const DANGER_STATUSES: ReadonlySet<string> = new Set(["reversed", "failed", "rejected", "cancelled"]);

const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

/** True for an event whose id names a balance route. */
export function isBalanceRoute(event: ActivityEventFields): boolean {
  return textOf(event.id).startsWith(BALANCE_ROUTE_PREFIX);
}

/** The event's status label key and tone. */
export function activityStatus(event: ActivityEventFields): ActivityStatusPresentation {
  if (isBalanceRoute(event)) {
    const route = ROUTE_STATUS.get(textOf(event.authoritativeStatus).toUpperCase());
    if (route !== undefined) return route;
  }
  const status = textOf(event.status).toLowerCase();
  const labelKey = `txStatus${status.charAt(0).toUpperCase()}${status.slice(1)}`;
  const tone: ActivityTone = SUCCESS_STATUSES.has(status) ? "success" : DANGER_STATUSES.has(status) ? "danger" : "pending";
  return { labelKey, tone };
}

/** The localized status label; a key the tables do not know gives the key itself, as every transaction lookup does. */
export function activityStatusLabel(locale: Locale, event: ActivityEventFields): string {
  const { labelKey } = activityStatus(event);
  return isTxTextKey(labelKey) ? txText(locale, labelKey) : labelKey;
}

/** The route title key of a balance route; null for every other event. */
export function activityRouteTitle(event: ActivityEventFields): TxTextKey | null {
  if (!isBalanceRoute(event)) return null;
  return event.transactionType === "external-bitcoin" ? "txRoutePrivateToBitcoin" : "txRouteBitcoinToPrivate";
}

/** The shown title: the route title of a balance route, else the event's title with the service's own titles localized. */
export function eventTitle(locale: Locale, event: ActivityEventFields & { readonly title?: unknown }): string {
  const route = activityRouteTitle(event);
  if (route !== null) return txText(locale, route);
  const title = typeof event.title === "string" ? event.title : "";
  const lower = title.toLowerCase();
  if (lower === "external bitcoin send") return activityLabel(locale, "externalBitcoinSend");
  if (lower === "regtest deposit") return activityLabel(locale, "regtestDeposit");
  if (lower === "private transfer") return activityLabel(locale, "privateTransfer");
  return title;
}

/** Views draw `neutral` like `pending`: green for success, red for danger, amber otherwise. */
export function activityToneColour(tone: ActivityTone): "green" | "red" | "amber" {
  return tone === "success" ? "green" : tone === "danger" ? "red" : "amber";
}
