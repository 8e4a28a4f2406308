// Turns changes of the signed-in wallet's activity list into in-app notifications, as the
// wallet's preferences allow. It shares the dashboard's cached query of the recent activity, so a
// refetch by either serves both; it asks again every 10 seconds while the window is in front.

import { useQuery } from "@tanstack/react-query";
import { Bell } from "lucide-react";
import { useEffect, useRef } from "react";
import { RECENT_ACTIVITY_PARAMS, activityQueryOptions, type ActivityItem } from "../../api/activity";
import { walletPreferencesQueryOptions } from "../../api/wallet-preferences";
import { useSettingsText } from "../../i18n";
import { toast } from "../../lib/toast-store";
import { useWalletSessionIdentity } from "../../session/use-wallet-session-identity";
import {
  createWatcherMemory,
  notificationContent,
  observeActivity,
  watchWallet,
  type NotificationPreferences,
  type NotificationTextKey,
  type WatchedEvent,
} from "./notification-rules";

export const NOTIFICATION_REFETCH_MS = 10_000;

/** The English title every locale shows for a status change of another kind. */
const TRANSACTION_UPDATE = "Transaction update";

function optionalText(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function watched(item: ActivityItem): WatchedEvent {
  return {
    id: item.id,
    type: optionalText(item.type),
    status: optionalText(item.status),
    title: optionalText(item.title),
    description: optionalText(item.description),
  };
}

export function NotificationWatcher() {
  return <ActivityNotifications identity={useWalletSessionIdentity()} />;
}

/** The watcher for one session identity (none while it is null). */
export function ActivityNotifications({ identity }: { identity: string | null }) {
  const { data: preferences } = useQuery(walletPreferencesQueryOptions(identity));
  const { data: page } = useQuery({
    ...activityQueryOptions(RECENT_ACTIVITY_PARAMS, identity),
    refetchInterval: NOTIFICATION_REFETCH_MS,
    refetchIntervalInBackground: false,
  });
  const { t } = useSettingsText();
  const memory = useRef(createWatcherMemory());
  const latest = useRef({ preferences: preferences as NotificationPreferences | undefined, t });
  latest.current = { preferences, t };

  useEffect(() => {
    watchWallet(memory.current, identity);
  }, [identity]);

  useEffect(() => {
    if (identity === null || page === undefined || memory.current.walletId !== identity) return;
    const { preferences: current, t: text } = latest.current;
    // "transactionUpdate" is in no shared table: every locale shows its English text.
    const lookup = (key: NotificationTextKey): string => (key === "transactionUpdate" ? TRANSACTION_UPDATE : text(key));
    for (const event of observeActivity(memory.current, page.items.map(watched), current)) {
      const content = notificationContent(event, current);
      toast({
        title: content.kind === "event" ? content.title : lookup(content.titleKey),
        description: content.kind === "event" ? content.text : lookup(content.textKey),
        action: <Bell aria-hidden="true" className="size-4 shrink-0 text-primary" />,
      });
    }
  }, [identity, page]);

  return null;
}
