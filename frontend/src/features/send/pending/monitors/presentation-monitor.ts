// The presentation monitor: every 120 seconds (and at once) it asks the service whether the payment
// the Send screen shows still belongs there, and resets the screen when the page agrees it may leave,
// except for an external payment past its three hours that the user opened from Activity on purpose.

import { readHistory } from "../payment-records";
import { presentationPath, samePayment, type PaymentIdentity } from "../payment-identity";
import { mayLeaveSend } from "../presentation-policy";
import type { SendMonitorPort } from "./monitor-port";
import { takeSnapshot, unchangedSince } from "./run-snapshot";
import { asRecord } from "./wallet-read";

export const PRESENTATION_MONITOR_MS = 120_000;
export const PRESENTATION_OTHER_WALLET = "The active wallet changed.";

/** The payment the monitor watches: the foreground payment, else the history entry a receipt names. */
export function watchedPayment(port: SendMonitorPort, walletId: string): PaymentIdentity | null {
  const foreground = port.foreground();
  if (foreground !== null) return foreground;
  const success = port.successReceipt();
  const broadcast = port.broadcastReceipt();
  const named = success !== null ? success.reference : broadcast !== null ? broadcast.operationId : null;
  if (named === null) return null;
  const history = readHistory(walletId);
  const matches = (entry: PaymentIdentity) => entry.operationId === named && (success !== null || entry.kind === "balanceRoute");
  return history.find(matches) ?? null;
}

function busy(port: SendMonitorPort): boolean {
  const flags = port.authorization();
  return port.checking() || port.resetting() || port.submitting() || flags.authorizing || flags.dialogOpen;
}

export async function runPresentationMonitor(port: SendMonitorPort, isCurrent: () => boolean): Promise<void> {
  const walletId = port.walletId();
  if (walletId === null || port.recoveryOnly() || busy(port)) return;
  const watched = watchedPayment(port, walletId);
  if (watched === null) return;
  const snapshot = takeSnapshot(port);
  const record = asRecord(await port.read(walletId, presentationPath(watched), PRESENTATION_OTHER_WALLET, { cache: "no-store" }));
  if (record === null || !unchangedSince(port, snapshot, isCurrent) || busy(port)) return;
  if (!samePayment(watchedPayment(port, walletId), watched)) return;
  if (!mayLeaveSend(watched, record)) return;
  const query = port.query();
  if (record.reason === "EXTERNAL_THREE_HOURS" && query.payment === watched.operationId && query.kind === watched.kind) return;
  await port.resetWithPresentation(record, watched, walletId);
}
