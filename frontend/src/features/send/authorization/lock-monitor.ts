// Watches the native lock state while the Send screen is shown: the lock event, and the status
// read at once and every 750 ms. A lock is the event, or a state other than "UNLOCKED" read
// after one that was "UNLOCKED".

import type { SecurityStatus } from "../../../native-bridge/native-records";

export const LOCK_POLL_MS = 750;

export interface LockMonitorDeps {
  status: () => Promise<SecurityStatus>;
  onSecurityChange: (handler: (event: string) => void) => Promise<() => void>;
  setInterval: (handler: () => void, ms: number) => unknown;
  clearInterval: (id: unknown) => void;
}

export interface LockMonitorHandlers {
  onLock: () => void;
  onUnlocked: () => void;
}

export function startLockMonitor(deps: LockMonitorDeps, handlers: LockMonitorHandlers): () => void {
  let stopped = false;
  let lastUnlocked = false;
  let unlisten: (() => void) | null = null;
  const poll = () => {
    deps.status().then(
      (status) => {
        if (stopped) return;
        if (status.state === "UNLOCKED") {
          lastUnlocked = true;
          handlers.onUnlocked();
        } else if (lastUnlocked) {
          lastUnlocked = false;
          handlers.onLock();
        }
      },
      () => {},
    );
  };
  deps
    .onSecurityChange(() => {
      if (!stopped) handlers.onLock();
    })
    .then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      () => {},
    );
  poll();
  const timer = deps.setInterval(poll, LOCK_POLL_MS);
  return () => {
    stopped = true;
    deps.clearInterval(timer);
    unlisten?.();
  };
}
