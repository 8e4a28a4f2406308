// The live wallet announcement above the routed page: one highlighted status region, or nothing.
// A new locale forgets the shown announcement and its entity tag and starts polling afresh.

import { Megaphone } from "lucide-react";
import { useEffect, useState } from "react";
import type { LiveWalletAnnouncement } from "../api/wallet-announcement";
import { useLocale } from "../i18n";
import { startAnnouncementPoller } from "./announcement-poller";

const RIGHT_TO_LEFT = new Set(["ar", "fa"]);

export function AnnouncementBanner() {
  const { locale } = useLocale();
  const [announcement, setAnnouncement] = useState<LiveWalletAnnouncement | null>(null);

  useEffect(() => {
    setAnnouncement(null);
    return startAnnouncementPoller({ locale, onChange: setAnnouncement });
  }, [locale]);

  if (announcement === null) return null;
  return (
    <section
      role="status"
      aria-label="Client announcement"
      data-testid="announcement-banner"
      dir={RIGHT_TO_LEFT.has(locale) ? "rtl" : "ltr"}
      className="mb-6 flex items-center justify-center gap-3 rounded-lg border border-primary/40 bg-primary/10 px-4 py-3 text-sm text-foreground"
    >
      <Megaphone aria-hidden="true" className="size-4 shrink-0 text-primary" />
      {/* The service writes the message in its own language: its direction follows its text. */}
      <p dir="auto" className="whitespace-pre-wrap text-center">
        {announcement.message}
      </p>
    </section>
  );
}
