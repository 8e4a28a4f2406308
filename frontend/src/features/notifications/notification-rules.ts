// Which changes of the service's activity list become in-app notifications, and what they say.
// The watcher remembers the last status of every event it saw; the first list after a wallet
// change is only remembered, so nothing that happened before the page looked is announced.

import type { WalletPreferences } from "../../api/wallet-preferences";

/** The preference members the watcher reads; a missing member takes its default. */
export type NotificationPreferences = Pick<
  WalletPreferences,
  | "notificationsEnabled"
  | "incomingTransactionNotifications"
  | "completedTransactionNotifications"
  | "securityNotifications"
  | "updateNotifications"
  | "showTransactionAmounts"
>;

/** The members of an activity event the watcher reads. */
export interface WatchedEvent {
  id: string;
  type?: string;
  status?: string;
  title?: string;
  description?: string;
}

export type NotificationTextKey =
  | "securityEvents"
  | "securityEventRecorded"
  | "productUpdates"
  | "productUpdateAvailable"
  | "incomingTransactions"
  | "incomingAmountHidden"
  | "completedTransactions"
  | "completedAmountHidden"
  | "transactionUpdate"
  | "transactionStatusChanged";

/** What a notification shows: the service's own texts, or two text keys when amounts are hidden. */
export type NotificationContent =
  | { kind: "event"; title: string; text: string }
  | { kind: "keys"; titleKey: NotificationTextKey; textKey: NotificationTextKey };

/** Members that count only when explicitly false. */
function on(value: boolean | undefined): boolean {
  return value !== false;
}

export function notificationAllowed(type: string | undefined, preferences: NotificationPreferences | null | undefined, status: string | undefined): boolean {
  const p = preferences ?? {};
  if (p.notificationsEnabled !== true) return false;
  switch (type) {
    case "received":
      return on(p.incomingTransactionNotifications) && (status !== "completed" || on(p.completedTransactionNotifications));
    case "security":
      return on(p.securityNotifications);
    case "update":
      return on(p.updateNotifications);
    default:
      return on(p.completedTransactionNotifications);
  }
}

export function notificationContent(event: WatchedEvent, preferences: NotificationPreferences | null | undefined): NotificationContent {
  if (preferences?.showTransactionAmounts === true) {
    return { kind: "event", title: event.title ?? "", text: event.description ?? "" };
  }
  if (event.type === "security") return { kind: "keys", titleKey: "securityEvents", textKey: "securityEventRecorded" };
  if (event.type === "update") return { kind: "keys", titleKey: "productUpdates", textKey: "productUpdateAvailable" };
  if (event.type === "received") return { kind: "keys", titleKey: "incomingTransactions", textKey: "incomingAmountHidden" };
  if (event.status === "completed") return { kind: "keys", titleKey: "completedTransactions", textKey: "completedAmountHidden" };
  return { kind: "keys", titleKey: "transactionUpdate", textKey: "transactionStatusChanged" };
}

export interface WatcherMemory {
  walletId: string | null;
  statuses: Map<string, string | undefined>;
  firstSnapshot: boolean;
}

export function createWatcherMemory(): WatcherMemory {
  return { walletId: null, statuses: new Map(), firstSnapshot: true };
}

/** Starts afresh when the wallet changes. */
export function watchWallet(memory: WatcherMemory, walletId: string | null): void {
  if (memory.walletId === walletId) return;
  memory.walletId = walletId;
  memory.statuses.clear();
  memory.firstSnapshot = true;
}

/**
 * Records the statuses of a list that arrived and gives, in list order, the new or changed events
 * the preferences allow to be announced.
 */
export function observeActivity(
  memory: WatcherMemory,
  events: readonly WatchedEvent[],
  preferences: NotificationPreferences | null | undefined,
): WatchedEvent[] {
  if (memory.firstSnapshot) {
    for (const event of events) memory.statuses.set(event.id, event.status);
    memory.firstSnapshot = false;
    return [];
  }
  const announced: WatchedEvent[] = [];
  for (const event of events) {
    if (memory.statuses.has(event.id) && memory.statuses.get(event.id) === event.status) continue;
    memory.statuses.set(event.id, event.status);
    if (notificationAllowed(event.type, preferences, event.status)) announced.push(event);
  }
  return announced;
}
