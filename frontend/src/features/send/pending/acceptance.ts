// Whether the service accepted a pending payment far enough that the Send screen may let it go,
// and moving an accepted (or presented-away) payment from the pending record to the history.

import { appendHistory, readPending, removePending, type RecordStorage } from "./payment-records";
import { isTxid, samePayment, type PaymentIdentity } from "./payment-identity";
import { statusCheck } from "./status-check";

export const OTHER_WALLET = "The original payment belongs to another wallet.";
export const IDENTITY_CHANGED = "The original payment identity changed.";
export const ROUTE_UNKNOWN = "The original payment route is unknown.";
export const NOT_ACCEPTED = "The server has not yet verified acceptance of this original payment. Check its status; do not repeat it.";
export const FOREGROUND_CHANGED = "The foreground payment changed. Check Activity.";
export const FOREGROUND_CHANGED_RETAINED = "The foreground payment changed. Its recovery record was retained.";

const ROUTE_DIRECTIONS = ["MAINNET_TO_PRIVATE", "PRIVATE_TO_MAINNET", "MIXED_TO_MAINNET"];
const FUNDING_ACCEPTED = ["FUNDING_BROADCAST", "FUNDING_CONFIRMING", "BRIDGE_CONFIRMED", "PRIVATE_CREDITED", "PRIVATE_TRANSFER_SUBMITTED"];
const WITHDRAWAL_ACCEPTED = ["RESERVE_WITHDRAWAL_PREPARED", "RESERVE_WITHDRAWAL_SIGNED", "RESERVE_WITHDRAWAL_BROADCAST"];

type Answer = Readonly<Record<string, unknown>>;

function routeAccepted(identity: PaymentIdentity, answer: Answer, state: string): boolean {
  if (answer.routeId !== undefined && answer.routeId !== identity.operationId) throw new Error(IDENTITY_CHANGED);
  const direction = answer.direction;
  if (typeof direction !== "string" || !ROUTE_DIRECTIONS.includes(direction)) throw new Error(ROUTE_UNKNOWN);
  const funded = direction !== "PRIVATE_TO_MAINNET" && FUNDING_ACCEPTED.includes(state) && isTxid(answer.fundingTxid);
  const withdrawing =
    direction !== "MAINNET_TO_PRIVATE" &&
    WITHDRAWAL_ACCEPTED.includes(state) &&
    (direction !== "MIXED_TO_MAINNET" || isTxid(answer.fundingTxid)) &&
    (state === "RESERVE_WITHDRAWAL_PREPARED" || isTxid(answer.reserveWithdrawalTxid));
  return funded || withdrawing;
}

/** Throws unless the answer shows the payment accepted (or closed). */
export function requireAccepted(identity: PaymentIdentity, answer: Answer): void {
  if (answer.walletId !== undefined && answer.walletId !== identity.walletId) throw new Error(OTHER_WALLET);
  const check = statusCheck(identity, answer);
  const accepted =
    check.verified ||
    (identity.kind === "private" && check.state === "queued") ||
    (identity.kind === "bitcoinClient" && (check.state === "BROADCAST" || check.state === "BROADCASTING") && isTxid(answer.txid)) ||
    (identity.kind === "balanceRoute" && routeAccepted(identity, answer, check.state));
  if (!accepted) throw new Error(NOT_ACCEPTED);
}

/** Appends the payment to the history and removes its pending record, re-reading that record
 * before and after the write so a record naming another payment is never removed. */
export function moveToHistory(
  identity: PaymentIdentity,
  texts: { before: string; after: string } = { before: FOREGROUND_CHANGED, after: FOREGROUND_CHANGED_RETAINED },
  storage?: RecordStorage,
): void {
  if (!samePayment(readPending(identity.walletId, storage), identity)) throw new Error(texts.before);
  appendHistory(identity, storage);
  if (!samePayment(readPending(identity.walletId, storage), identity)) throw new Error(texts.after);
  removePending(identity, storage);
}

/** Acceptance, then the move to the history. */
export function acceptAndMove(identity: PaymentIdentity, answer: Answer, storage?: RecordStorage): void {
  requireAccepted(identity, answer);
  moveToHistory(identity, undefined, storage);
}
