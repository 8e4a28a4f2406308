// A client-signed original reopened from Activity: its status and the approvals list are read at
// once and every 5 seconds, and the receipt shows once both agree on every economic field.

import { clientSignedReceipt } from "../client-signed-receipt";
import { samePayment, statusPath, type PaymentIdentity } from "../payment-identity";
import type { TransferReceipt } from "../transfer-receipt";
import type { SendMonitorPort } from "./monitor-port";
import { takeSnapshot, unchangedSince } from "./run-snapshot";
import { asRecord, WALLET_AUTHORIZATION_CHANGED } from "./wallet-read";

export const OPENED_ORIGINAL_MS = 5_000;
export const APPROVALS_PATH = "/api/bitcoin/noncustodial/approvals";

/** The opened client-signed original the page follows, or null. */
export function openedOriginal(port: SendMonitorPort): PaymentIdentity | null {
  const foreground = port.foreground();
  const query = port.query();
  if (foreground === null || foreground.kind !== "bitcoinClient" || port.recoveryOnly()) return null;
  return query.kind === "bitcoinClient" && query.payment === foreground.operationId ? foreground : null;
}

function allowed(port: SendMonitorPort, identity: PaymentIdentity): boolean {
  if (port.submitting() || !samePayment(openedOriginal(port), identity)) return false;
  try {
    port.assertGuard();
    return true;
  } catch {
    return false;
  }
}

export async function runOpenedOriginal(port: SendMonitorPort, identity: PaymentIdentity, isCurrent: () => boolean): Promise<void> {
  const walletId = identity.walletId;
  if (port.walletId() !== walletId || !allowed(port, identity)) return;
  const snapshot = takeSnapshot(port);
  let receipt: TransferReceipt | null = null;
  try {
    const read = (path: string) => port.read(walletId, path, WALLET_AUTHORIZATION_CHANGED, { requireMfa: true });
    const [status, list] = await Promise.all([read(statusPath(identity)), read(APPROVALS_PATH)]);
    const answer = asRecord(status);
    if (!unchangedSince(port, snapshot, isCurrent) || !allowed(port, identity) || answer === null) return;
    port.setOpenedAnswer({ identity, answer });
    try {
      receipt = clientSignedReceipt(identity, answer, Array.isArray(list) ? list.filter((entry) => asRecord(entry) !== null) : []);
    } catch {
      receipt = null;
    }
  } catch {
    // a failed read keeps what was shown; the first one still ends the wait
    if (isCurrent() && samePayment(openedOriginal(port), identity)) port.setOpenedOriginal((current) => ({ ...current, loading: false }));
    return;
  }
  port.setOpenedOriginal({ loading: false, receipt });
}
