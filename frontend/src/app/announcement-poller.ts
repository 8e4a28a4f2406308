// The announcement banner's poller for one locale: polls at once and then every period, never
// two polls at a time; each poll can be aborted, and an answer after stop is ignored.

import {
  getLiveWalletAnnouncement,
  type AnnouncementOutcome,
  type LiveWalletAnnouncement,
} from "../api/wallet-announcement";

export const ANNOUNCEMENT_POLL_MS = 15_000;

export interface AnnouncementPollerOptions {
  locale: string;
  onChange: (announcement: LiveWalletAnnouncement | null) => void;
  poll?: (locale: string, etag: string, signal: AbortSignal) => Promise<AnnouncementOutcome>;
  periodMs?: number;
}

/** Starts polling; answers the function that stops it (and aborts a poll in flight). */
export function startAnnouncementPoller({
  locale,
  onChange,
  poll = getLiveWalletAnnouncement,
  periodMs = ANNOUNCEMENT_POLL_MS,
}: AnnouncementPollerOptions): () => void {
  let etag = "";
  let running: AbortController | null = null;
  let stopped = false;

  const once = async () => {
    if (stopped || running !== null) return;
    const controller = new AbortController();
    running = controller;
    try {
      const outcome = await poll(locale, etag, controller.signal);
      if (stopped || controller.signal.aborted) return;
      if (outcome.kind === "clear") onChange(null);
      if (outcome.kind === "show") {
        etag = outcome.etag;
        onChange(outcome.announcement);
      }
    } catch {
      // a failed poll changes nothing
    } finally {
      if (running === controller) running = null;
    }
  };

  void once();
  const timer = setInterval(() => void once(), periodMs);
  return () => {
    stopped = true;
    clearInterval(timer);
    running?.abort();
    running = null;
  };
}
