// The application layout around the routed wallet screens: the two watchers (no output), the
// sidebar and the main column with the network banner, the announcement and the page.

import type { ReactNode } from "react";
import { useLocation } from "wouter";
import { NotificationWatcher } from "../features/notifications/notification-watcher";
import { cn } from "../ui/cn";
import { AnnouncementBanner } from "./announcement-banner";
import { NetworkBanner } from "./network-banner";
import { SessionWatcher } from "./session-watcher";
import { Sidebar } from "./sidebar";

/** The activity log takes the wide content area; every other route the narrow one. */
export const isWideRoute = (path: string) => path === "/activity" || path === "/activity/";

export function AppLayout({ children }: { children: ReactNode }) {
  const [path] = useLocation();
  return (
    <div className="flex h-screen overflow-hidden bg-background text-foreground">
      <SessionWatcher />
      <NotificationWatcher />
      <Sidebar />
      <main data-qor-content="true" className="flex min-w-0 flex-1 flex-col">
        <NetworkBanner />
        <div data-testid="content-area" className="flex-1 overflow-y-auto">
          <div data-width={isWideRoute(path) ? "wide" : "narrow"} className={cn("mx-auto", isWideRoute(path) ? "max-w-[1600px] px-4 py-8" : "max-w-5xl p-8")}>
            <AnnouncementBanner />
            {children}
          </div>
        </div>
      </main>
    </div>
  );
}
