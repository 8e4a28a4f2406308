// How an activity event is presented wherever it is listed (overview and activity log): its
// status label key and tone, and the route title of a balance route.

import { isTxTextKey, txText, type Locale, type TxTextKey } from "../i18n";

export type ActivityTone = "success" | "pending" | "neutral" | "danger";

export interface ActivityStatus {
  /** A transaction text key ("txStatus…"); a status the texts do not know gives a key they lack. */
  labelKey: string;
  tone: ActivityTone;
}

/** The members of an event this presentation reads. */
export interface PresentedEvent {
  id: string;
  status?: unknown;
  authoritativeStatus?: unknown;
  transactionType?: unknown;
}

export const BALANCE_ROUTE_PREFIX = "balance-route:";

const ROUTE_STATUSES: Readonly<Record<string, ActivityStatus>> = Object.freeze({
  CREATED: { labelKey: "txStatusNotSent", tone: "neutral" },
  AUTHORIZED: { labelKey: "txStatusAuthorised", tone: "pending" },
  RESERVED: { labelKey: "txStatusAuthorised", tone: "pending" },
  FUNDING_PREPARED: { labelKey: "txStatusAwaitingSignature", tone: "pending" },
  FUNDING_SIGNED: { labelKey: "txStatusSigned", tone: "pending" },
  FUNDING_BROADCAST: { labelKey: "txStatusBroadcast", tone: "pending" },
  FUNDING_CONFIRMING: { labelKey: "txStatusAwaitingBitcoinConfirmation", tone: "pending" },
  BRIDGE_CONFIRMED: { labelKey: "txStatusFundingConfirmed", tone: "pending" },
  FUNDING_PREPARING: { labelKey: "txStatusProcessing", tone: "pending" },
  PRIVATE_CREDITED: { labelKey: "txStatusProcessing", tone: "pending" },
  PRIVATE_TRANSFER_SUBMITTED: { labelKey: "txStatusProcessing", tone: "pending" },
  RESERVE_WITHDRAWAL_PREPARED: { labelKey: "txStatusAwaitingSignature", tone: "pending" },
  RESERVE_WITHDRAWAL_SIGNED: { labelKey: "txStatusSigned", tone: "pending" },
  RESERVE_WITHDRAWAL_BROADCAST: { labelKey: "txStatusBroadcast", tone: "pending" },
  COMPLETED: { labelKey: "txStatusCompleted", tone: "success" },
  SETTLED: { labelKey: "txStatusCompleted", tone: "success" },
  FAILED: { labelKey: "txStatusFailed", tone: "danger" },
  REJECTED: { labelKey: "txStatusFailed", tone: "danger" },
  EXPIRED: { labelKey: "txStatusExpired", tone: "danger" },
  CANCELLED: { labelKey: "txStatusCancelled", tone: "danger" },
  FROZEN: { labelKey: "txStatusSecured", tone: "danger" },
});

const SUCCESS = new Set(["completed", "confirmed", "secured"]);
const DANGER = new Set(["reversed", "failed", "rejected", "cancelled"]);

export function isBalanceRoute(event: Pick<PresentedEvent, "id">): boolean {
  return event.id.startsWith(BALANCE_ROUTE_PREFIX);
}

const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

/** The status label key and tone of an event. */
export function activityStatus(event: PresentedEvent): ActivityStatus {
  if (isBalanceRoute(event)) {
    const authoritative = textOf(event.authoritativeStatus).toUpperCase();
    if (Object.hasOwn(ROUTE_STATUSES, authoritative)) return ROUTE_STATUSES[authoritative]!;
  }
  const status = textOf(event.status).toLowerCase();
  const key = `txStatus${status.charAt(0).toUpperCase()}${status.slice(1)}`;
  const tone: ActivityTone = SUCCESS.has(status) ? "success" : DANGER.has(status) ? "danger" : "pending";
  return { labelKey: key, tone };
}

/** The route title of a balance route; undefined for every other event. */
export function activityRouteTitle(event: PresentedEvent): TxTextKey | undefined {
  if (!isBalanceRoute(event)) return undefined;
  return event.transactionType === "external-bitcoin" ? "txRoutePrivateToBitcoin" : "txRouteBitcoinToPrivate";
}

/** The label of a status key in the locale; a key the texts lack is shown as it is. */
export function activityStatusLabel(locale: Locale, labelKey: string): string {
  return isTxTextKey(labelKey) ? txText(locale, labelKey) : labelKey;
}

/** The colour class of a tone: green for success, red for danger, amber otherwise. */
export function activityToneClass(tone: ActivityTone): string {
  if (tone === "success") return "text-green-600 dark:text-green-400";
  if (tone === "danger") return "text-red-600 dark:text-red-400";
  return "text-amber-600 dark:text-amber-400";
}
