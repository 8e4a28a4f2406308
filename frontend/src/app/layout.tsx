// The application layout around the routed screens. This bare form gives the page its landmark
// and navigation; the sidebar, header and session watcher take its place with the layout screens.

import type { ReactNode } from "react";
import { Link } from "wouter";
import { useLocale } from "../i18n";
import { LAYOUT_PATHS } from "./routes";

const NAVIGATION = [
  [LAYOUT_PATHS.dashboard, "overview"],
  [LAYOUT_PATHS.send, "send"],
  [LAYOUT_PATHS.receive, "receive"],
  [LAYOUT_PATHS.activity, "activity"],
  [LAYOUT_PATHS.security, "security"],
  [LAYOUT_PATHS.settings, "settings"],
] as const;

export function AppLayout({ children }: { children: ReactNode }) {
  const { t } = useLocale();
  return (
    <div className="flex min-h-screen flex-col bg-background text-foreground md:flex-row">
      <nav aria-label="Velmorant" className="flex gap-1 border-b border-border p-3 md:w-56 md:flex-col md:border-e md:border-b-0">
        {NAVIGATION.map(([href, key]) => (
          <Link key={href} href={href} className="rounded-md px-3 py-2 text-sm hover:bg-muted">
            {t(key)}
          </Link>
        ))}
      </nav>
      <main className="flex-1 p-6">{children}</main>
    </div>
  );
}
