// Checks the wallet's submitted payments (four at a time) and keeps those the service has not
// closed: the rows of the payments-in-progress panel.

import { statusPath, type PaymentIdentity } from "../pending/payment-identity";
import { statusCheck } from "../pending/status-check";
import { STATUS_UNAVAILABLE_STATE } from "./payment-state-label";

export interface ProgressRow {
  payment: PaymentIdentity;
  state: string;
  needsReview: boolean;
  failed: boolean;
}

export const PARALLEL_CHECKS = 4;

function key(identity: PaymentIdentity): string {
  return `${identity.kind}:${identity.operationId}`;
}

/** Reads each payment's status; verified payments join `closed` and are dropped. */
export async function checkPayments(
  walletId: string,
  history: readonly PaymentIdentity[],
  closed: Set<string>,
  read: (path: string) => Promise<Record<string, unknown>>,
): Promise<ProgressRow[]> {
  const remaining = history.filter((identity) => !closed.has(key(identity)));
  const rows: Array<ProgressRow | null> = new Array(remaining.length).fill(null);
  let next = 0;
  const worker = async () => {
    while (next < remaining.length) {
      const index = next;
      next += 1;
      const payment = remaining[index]!;
      try {
        const answer = await read(statusPath(payment));
        if (answer.walletId !== undefined && answer.walletId !== walletId) throw new Error("other wallet");
        const check = statusCheck(payment, answer);
        if (check.verified) {
          closed.add(key(payment));
          continue;
        }
        const needsReview = payment.kind === "balanceRoute" && (check.state === "BRIDGE_CONFIRMED" || check.state === "RESERVE_WITHDRAWAL_PREPARED");
        rows[index] = { payment, state: check.state, needsReview, failed: false };
      } catch {
        rows[index] = { payment, state: STATUS_UNAVAILABLE_STATE, needsReview: false, failed: true };
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL_CHECKS, remaining.length) }, worker));
  return rows.filter((row): row is ProgressRow => row !== null);
}
