// The page's own records of submitted payments, one set per service wallet: the pending payment
// (written before a signed payment leaves, removed only when the service closes it), the history
// of payments that left the Send screen, and route ids another copy of the page broadcast.

import { identityOf, isPaymentKind, isUuid, samePayment, type PaymentIdentity } from "./payment-identity";

export const PENDING_PREFIX = "velmorant.pending-send.v1.";
export const HISTORY_PREFIX = "velmorant.payment-history.v1.";
export const BROADCAST_PENDING_PREFIX = "velmorant.broadcast-pending.v1.";

export const PENDING_UNREADABLE = "Original payment identity cannot be verified. Check Activity before sending again.";
export const PENDING_INVALID = "Original payment identity is invalid.";
export const ANOTHER_PENDING = "Verify the original payment before creating another payment.";
export const HISTORY_UNREADABLE = "Saved payment identities could not be read. Check Activity before sending.";
export const BROADCAST_UNREADABLE = "Saved Bitcoin payment identities could not be read.";

/** The storage the records live in (the page's local storage; tests pass their own). */
export type RecordStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

const pageStorage = (): RecordStorage => globalThis.localStorage;

function parse(text: string, failure: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(failure);
  }
}

function isIdentityOf(value: unknown, walletId: string): value is PaymentIdentity {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const entry = value as Record<string, unknown>;
  return entry.walletId === walletId && isUuid(entry.operationId) && isPaymentKind(entry.kind);
}

export function readPending(walletId: string, storage: RecordStorage = pageStorage()): PaymentIdentity | null {
  const text = storage.getItem(PENDING_PREFIX + walletId);
  if (text === null) return null;
  const value = parse(text, PENDING_UNREADABLE);
  if (!isIdentityOf(value, walletId)) throw new Error(PENDING_UNREADABLE);
  return identityOf(value);
}

/** Writes the pending payment; refuses while another payment of the wallet is pending. */
export function writePending(identity: PaymentIdentity, storage: RecordStorage = pageStorage()): void {
  if (!isUuid(identity.operationId) || !isPaymentKind(identity.kind)) throw new Error(PENDING_INVALID);
  const current = readPending(identity.walletId, storage);
  if (current !== null && (current.operationId !== identity.operationId || current.kind !== identity.kind)) {
    throw new Error(ANOTHER_PENDING);
  }
  storage.setItem(PENDING_PREFIX + identity.walletId, JSON.stringify(identityOf(identity)));
}

/** Removes the pending record only when it names this payment; true when it did. */
export function removePending(identity: PaymentIdentity, storage: RecordStorage = pageStorage()): boolean {
  let current: PaymentIdentity | null;
  try {
    current = readPending(identity.walletId, storage);
  } catch {
    return false;
  }
  if (current === null || current.operationId !== identity.operationId || current.kind !== identity.kind) return false;
  storage.removeItem(PENDING_PREFIX + identity.walletId);
  return true;
}

function readHistoryEntries(walletId: string, storage: RecordStorage): PaymentIdentity[] {
  const text = storage.getItem(HISTORY_PREFIX + walletId);
  if (text === null) return [];
  const value = parse(text, HISTORY_UNREADABLE);
  if (!Array.isArray(value) || !value.every((entry) => isIdentityOf(entry, walletId))) throw new Error(HISTORY_UNREADABLE);
  return value.map(identityOf);
}

/** The history, then one route per broadcast-pending id, without repeats (first one wins). */
export function readHistory(walletId: string, storage: RecordStorage = pageStorage()): PaymentIdentity[] {
  const entries = readHistoryEntries(walletId, storage);
  const text = storage.getItem(BROADCAST_PENDING_PREFIX + walletId);
  const broadcast = text === null ? [] : parse(text, BROADCAST_UNREADABLE);
  if (!Array.isArray(broadcast) || !broadcast.every(isUuid)) throw new Error(BROADCAST_UNREADABLE);
  const all = [...entries, ...broadcast.map((operationId): PaymentIdentity => ({ walletId, kind: "balanceRoute", operationId }))];
  return all.filter((entry, index) => all.findIndex((other) => samePayment(other, entry)) === index);
}

/** Appends a payment to the history unless it is already there. */
export function appendHistory(identity: PaymentIdentity, storage: RecordStorage = pageStorage()): void {
  const entries = readHistoryEntries(identity.walletId, storage);
  if (entries.some((entry) => samePayment(entry, identity))) return;
  storage.setItem(HISTORY_PREFIX + identity.walletId, JSON.stringify([...entries, identityOf(identity)]));
}
