// Draw nothing. The lock watcher, on every screen of the desktop window, drops the service session
// on each native lock and hold (heard as the event, or noticed within one 15 s period) and leaves a
// wallet screen for wallet setup on a lock. The layout's session watcher uploads the queued audit
// events every minute and when the window comes back online, and reports user activity to the
// native idle timer at most once a minute.

import { useEffect, useRef } from "react";
import { useLocation } from "wouter";
import { isNativeDesktop } from "../native-bridge/desktop";
import { nativeWallet } from "../native-bridge/native-wallet";
import {
  getDesktopSession,
  getWalletSessionIdentitySnapshot,
  recordAuditEvent,
  resetDesktopSession,
  subscribeDesktopSession,
  uploadAuditEvents,
} from "../session/desktop-session";
import { isSetupRoute, WALLET_SETUP_PATH } from "./routes";

export const LOCK_CHECK_MS = 15_000;
export const AUDIT_UPLOAD_MS = 60_000;
export const ACTIVITY_HEARTBEAT_MS = 60_000;
const ACTIVITY_EVENTS = ["click", "keydown", "scroll"] as const;

export type LockState = "LOCKED" | "SECURITY_HOLD" | "IDLE_LOCKED";

export interface LockWatcherDeps {
  navigate: (path: string) => void;
  /** The current route, as the router reads it. */
  path: () => string;
}

/**
 * Drops the service session on every native lock and hold, wherever the page is: heard as the
 * native event at once, and polled every 15 s for a lock that sent none. A lock also records
 * "WALLET_LOCKED" for the signed-in wallet and leaves a wallet screen for wallet setup.
 */
export function startLockWatcher({ navigate, path }: LockWatcherDeps): () => void {
  let stopped = false;
  let signedIn = getWalletSessionIdentitySnapshot() !== null;
  const unsubscribe = subscribeDesktopSession((session) => {
    signedIn = session !== null;
  });

  const locked = (state: LockState, heard: boolean) => {
    if (stopped) return;
    // a poll of a wallet that is simply locked on the setup page has nothing to drop
    if (heard || signedIn) {
      const walletId = getWalletSessionIdentitySnapshot();
      if (state === "LOCKED" && walletId !== null) recordAuditEvent("WALLET_LOCKED", walletId);
      resetDesktopSession();
    }
    if (state === "LOCKED" && !isSetupRoute(path())) navigate(WALLET_SETUP_PATH);
  };

  const poll = async () => {
    let state: string;
    try {
      state = (await nativeWallet.status()).state;
    } catch {
      return;
    }
    if (state === "LOCKED" || state === "SECURITY_HOLD") locked(state, false);
  };

  let unlisten: (() => void) | undefined;
  nativeWallet
    .onSecurityChange((event) => {
      if (event === "LOCKED" || event === "SECURITY_HOLD" || event === "IDLE_LOCKED") locked(event, true);
    })
    .then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      () => {},
    );
  const timer = setInterval(() => void poll(), LOCK_CHECK_MS);

  return () => {
    stopped = true;
    clearInterval(timer);
    unsubscribe();
    unlisten?.();
  };
}

export interface SessionWatcherDeps {
  now?: () => number;
  /** Where the activity and "online" events are heard (the window). */
  target?: Pick<Window, "addEventListener" | "removeEventListener">;
}

/** Starts the layout's watcher on the window; answers the function that stops it. */
export function startSessionWatcher({ now = () => Date.now(), target = window }: SessionWatcherDeps = {}): () => void {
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

  const uploadTimer = setInterval(() => void upload(), AUDIT_UPLOAD_MS);
  const onOnline = () => void upload();
  target.addEventListener("online", onOnline);
  for (const type of ACTIVITY_EVENTS) target.addEventListener(type, onActivity, { passive: true, capture: true });

  return () => {
    clearInterval(uploadTimer);
    target.removeEventListener("online", onOnline);
    for (const type of ACTIVITY_EVENTS) target.removeEventListener(type, onActivity, { capture: true });
  };
}

/** The layout's watcher: audit uploads and activity heartbeats while a wallet screen shows. */
export function SessionWatcher() {
  useEffect(() => {
    if (!isNativeDesktop()) return undefined;
    return startSessionWatcher();
  }, []);
  return null;
}

/** The page's lock watcher, mounted above every gate so it runs on every screen. */
export function LockWatcher() {
  const [location, navigate] = useLocation();
  const path = useRef(location);
  path.current = location;
  useEffect(() => {
    if (!isNativeDesktop()) return undefined;
    return startLockWatcher({ navigate, path: () => path.current });
  }, [navigate]);
  return null;
}
