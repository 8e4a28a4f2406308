// The approval this Send screen prepared or submitted is re-read every 3 seconds while it may still
// move (signed, broadcasting, broadcast or conflicted); each answer replaces it, and reaching
// broadcast or confirmed refreshes the wallet's balances and activity.

import type { SendMonitorPort } from "./monitor-port";
import { takeSnapshot, unchangedSince } from "./run-snapshot";
import { asRecord } from "./wallet-read";

export const TRACKED_APPROVAL_MS = 3_000;
export const TRACKED_STATES = ["SIGNED", "BROADCASTING", "BROADCAST", "CONFLICTED"];
const SETTLED = ["BROADCAST", "CONFIRMED"];
export const TRACKED_OTHER_WALLET = "The active wallet changed.";

export function isTracked(record: Record<string, unknown> | null): boolean {
  return record !== null && typeof record.approvalId === "string" && typeof record.state === "string" && TRACKED_STATES.includes(record.state);
}

export async function runTrackedApproval(port: SendMonitorPort, isCurrent: () => boolean): Promise<void> {
  const walletId = port.walletId();
  const tracked = port.trackedApproval();
  if (walletId === null || tracked === null || !isTracked(tracked)) return;
  const approvalId = tracked.approvalId as string;
  const snapshot = takeSnapshot(port);
  const answer = asRecord(
    await port.read(walletId, `/api/bitcoin/noncustodial/approvals/${encodeURIComponent(approvalId)}`, TRACKED_OTHER_WALLET),
  );
  if (answer === null || answer.approvalId !== approvalId || !unchangedSince(port, snapshot, isCurrent)) return;
  const current = port.trackedApproval();
  if (current === null || current.approvalId !== approvalId) return;
  port.setTrackedApproval({ ...answer, expiresAt: answer.expiresAt ?? current.expiresAt });
  if (answer.state !== current.state && typeof answer.state === "string" && SETTLED.includes(answer.state)) port.refreshWallet();
}
