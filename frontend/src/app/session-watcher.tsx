// Draws nothing. Inside the desktop window it notices a native lock within one period (the
// service session is then dropped and the page goes to wallet setup), uploads the queued audit
// events every minute and when the window comes back online, and reports user activity to the
// native idle timer at most once a minute.

import { useEffect } from "react";
import { useLocation } from "wouter";
import { isNativeDesktop } from "../desktop";
import { nativeWallet } from "../native-wallet";
import { getDesktopSession, recordAuditEvent, resetDesktopSession, uploadAuditEvents } from "../session/desktop-session";
import { WALLET_SETUP_PATH } from "./routes";

export const LOCK_CHECK_MS = 15_000;
export const AUDIT_UPLOAD_MS = 60_000;
export const ACTIVITY_HEARTBEAT_MS = 60_000;
const ACTIVITY_EVENTS = ["click", "keydown", "scroll"] as const;

export interface SessionWatcherDeps {
  navigate: (path: string) => void;
  now?: () => number;
  /** Where the activity and "online" events are heard (the window). */
  target?: Pick<Window, "addEventListener" | "removeEventListener">;
}

/** Starts the watcher on the window; answers the function that stops it. */
export function startSessionWatcher({ navigate, now = () => Date.now(), target = window }: SessionWatcherDeps): () => void {
  let stopped = false;

  const checkLock = async () => {
    let state: string;
    try {
      state = (await nativeWallet.status()).state;
    } catch {
      return;
    }
    if (stopped || state !== "LOCKED") return;
    try {
      const session = await getDesktopSession();
      recordAuditEvent("WALLET_LOCKED", session.walletId);
    } catch {
      // no session to record the lock for
    }
    if (stopped) return;
    resetDesktopSession();
    navigate(WALLET_SETUP_PATH);
  };

  const upload = async () => {
    try {
      const session = await getDesktopSession();
      await uploadAuditEvents(session.accessToken, session.walletId);
    } catch {
      // the next period tries again
    }
  };

  let lastHeartbeat: number | null = null;
  const onActivity = () => {
    const at = now();
    if (lastHeartbeat !== null && at - lastHeartbeat <= ACTIVITY_HEARTBEAT_MS) return;
    lastHeartbeat = at;
    nativeWallet.activityHeartbeat().catch(() => {});
  };

  const lockTimer = setInterval(() => void checkLock(), LOCK_CHECK_MS);
  const uploadTimer = setInterval(() => void upload(), AUDIT_UPLOAD_MS);
  const onOnline = () => void upload();
  target.addEventListener("online", onOnline);
  for (const type of ACTIVITY_EVENTS) target.addEventListener(type, onActivity, { passive: true, capture: true });

  return () => {
    stopped = true;
    clearInterval(lockTimer);
    clearInterval(uploadTimer);
    target.removeEventListener("online", onOnline);
    for (const type of ACTIVITY_EVENTS) target.removeEventListener(type, onActivity, { capture: true });
  };
}

export function SessionWatcher() {
  const [, navigate] = useLocation();
  useEffect(() => {
    if (!isNativeDesktop()) return undefined;
    return startSessionWatcher({ navigate });
  }, [navigate]);
  return null;
}
