// Checks the wallet's submitted payments (four at a time) and keeps those the service has not
// closed: the rows of the payments-in-progress panel.

import { hasBidiControl } from "../bidi-control";
import { statusPath, type PaymentIdentity, type PaymentKind } from "../pending/payment-identity";
import { statusCheck } from "../pending/status-check";
import { STATUS_UNAVAILABLE_STATE } from "./payment-state-label";

export interface ProgressRow {
  payment: PaymentIdentity;
  state: string;
  needsReview: boolean;
  failed: boolean;
  /** The recipient amount in sats, when the service's record names one. */
  amountSats?: string;
  /** The recipient, when the service's record names one. */
  recipient?: string;
}

/** Where each kind's status record carries the recipient amount and the recipient. */
const DETAIL_MEMBERS: Record<PaymentKind, { amount: string; recipient: string }> = {
  private: { amount: "amountSats", recipient: "recipient" },
  bitcoinClient: { amount: "recipientAmountSats", recipient: "recipient" },
  balanceRoute: { amount: "amountSats", recipient: "destination" },
};
const MAX_RECIPIENT_LENGTH = 256;

/**
 * The amount and recipient a status record carries, each only when it reads as one: a positive
 * sats text and an address-sized text without line breaks or direction controls.
 */
export function paymentDetails(kind: PaymentKind, answer: Record<string, unknown>): Pick<ProgressRow, "amountSats" | "recipient"> {
  const members = DETAIL_MEMBERS[kind];
  const amount = answer[members.amount];
  const recipient = answer[members.recipient];
  return {
    ...(typeof amount === "string" && /^[1-9][0-9]{0,15}$/.test(amount) ? { amountSats: amount } : {}),
    ...(typeof recipient === "string" &&
    recipient.length > 0 &&
    recipient.length <= MAX_RECIPIENT_LENGTH &&
    !/\s/u.test(recipient) &&
    !hasBidiControl(recipient)
      ? { recipient }
      : {}),
  };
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
        rows[index] = { payment, state: check.state, needsReview, failed: false, ...paymentDetails(payment.kind, answer) };
      } catch {
        rows[index] = { payment, state: STATUS_UNAVAILABLE_STATE, needsReview: false, failed: true };
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL_CHECKS, remaining.length) }, worker));
  return rows.filter((row): row is ProgressRow => row !== null);
}
