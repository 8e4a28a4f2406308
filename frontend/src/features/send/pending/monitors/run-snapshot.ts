// What a monitor run remembers before it waits: the wallet, the session's identity and the stored
// pending record. Its result is dropped when any of them changed meanwhile or the run is no longer current.

import { readPending } from "../payment-records";
import type { SendMonitorPort } from "./monitor-port";

export interface RunSnapshot {
  walletId: string | null;
  session: string | null;
  pending: string;
}

function pendingText(walletId: string | null): string {
  if (walletId === null) return "none";
  try {
    return JSON.stringify(readPending(walletId));
  } catch {
    return "unreadable";
  }
}

export function takeSnapshot(port: SendMonitorPort): RunSnapshot {
  const walletId = port.walletId();
  return { walletId, session: port.sessionIdentity(), pending: pendingText(walletId) };
}

export function unchangedSince(port: SendMonitorPort, snapshot: RunSnapshot, isCurrent: () => boolean): boolean {
  return (
    isCurrent() &&
    port.walletId() === snapshot.walletId &&
    port.sessionIdentity() === snapshot.session &&
    pendingText(snapshot.walletId) === snapshot.pending
  );
}
