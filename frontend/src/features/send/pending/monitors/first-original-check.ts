// The first check of a client-signed original the Send page opens on (without a query): read once,
// with a time-out, while the loading card shows. When the service already broadcast it with a txid
// and the wallet is still unlocked, it moves to the history and the form returns. Failures are
// silent: the status screen stays.

import { acceptAndMove } from "../acceptance";
import { isTxid, samePayment, statusPath, type PaymentIdentity } from "../payment-identity";
import type { SendMonitorPort } from "./monitor-port";
import { takeSnapshot, unchangedSince } from "./run-snapshot";
import { asRecord, WALLET_AUTHORIZATION_CHANGED, withTimeout } from "./wallet-read";

export const FIRST_CHECK_TIMEOUT_MS = 8_000;

function idle(port: SendMonitorPort): boolean {
  const flags = port.authorization();
  return !port.submitting() && !flags.staged && !flags.signed;
}

/** The identity the first check is for, or null when the opening does not call for one. */
export function firstCheckCandidate(port: SendMonitorPort, pending: PaymentIdentity | null): PaymentIdentity | null {
  const query = port.query();
  if (pending === null || pending.kind !== "bitcoinClient" || port.recoveryOnly()) return null;
  return query.payment === null && query.kind === null ? pending : null;
}

export async function runFirstOriginalCheck(port: SendMonitorPort, identity: PaymentIdentity, isCurrent: () => boolean): Promise<void> {
  const walletId = identity.walletId;
  if (port.walletId() !== walletId || !idle(port)) return;
  port.setFirstCheckLoading(true);
  try {
    port.assertGuard();
    const snapshot = takeSnapshot(port);
    const answer = asRecord(
      await withTimeout(FIRST_CHECK_TIMEOUT_MS, (signal) =>
        port.read(walletId, statusPath(identity), WALLET_AUTHORIZATION_CHANGED, { signal, requireMfa: true }),
      ),
    );
    const still = () => unchangedSince(port, snapshot, isCurrent) && samePayment(port.foreground(), identity) && idle(port);
    if (answer === null || !still()) return;
    const broadcast = answer.approvalId === identity.operationId && (answer.state === "BROADCAST" || answer.state === "CONFIRMED") && isTxid(answer.txid);
    if (!broadcast) return;
    const native = port.nativeState();
    if (native !== null && (await native) !== "UNLOCKED") return;
    if (!still()) return;
    port.assertGuard();
    acceptAndMove(identity, answer);
    port.setForeground(null);
    port.setStatusText("");
    port.freshPayment();
    port.refreshWallet();
  } catch {
    // the status screen stays; the user checks the original payment
  } finally {
    if (isCurrent()) port.setFirstCheckLoading(false);
  }
}
