// The identity of a payment the wallet submitted: which service wallet, which kind, which
// operation. Two identities are the same payment when all three are equal.

export const PAYMENT_KINDS = ["private", "bitcoinClient", "balanceRoute"] as const;
export type PaymentKind = (typeof PAYMENT_KINDS)[number];

export interface PaymentIdentity {
  walletId: string;
  kind: PaymentKind;
  operationId: string;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const TXID = /^[0-9a-f]{64}$/i;

export function isUuid(value: unknown): value is string {
  return typeof value === "string" && UUID.test(value);
}

export function isTxid(value: unknown): value is string {
  return typeof value === "string" && TXID.test(value);
}

export function isPaymentKind(value: unknown): value is PaymentKind {
  return typeof value === "string" && (PAYMENT_KINDS as readonly string[]).includes(value);
}

export function samePayment(a: PaymentIdentity | null | undefined, b: PaymentIdentity | null | undefined): boolean {
  return a != null && b != null && a.walletId === b.walletId && a.kind === b.kind && a.operationId === b.operationId;
}

/** The three fields only, in their stored order. */
export function identityOf(value: PaymentIdentity): PaymentIdentity {
  return { walletId: value.walletId, kind: value.kind, operationId: value.operationId };
}

/** The service path that answers a payment's status. */
export function statusPath(identity: PaymentIdentity): string {
  const id = encodeURIComponent(identity.operationId);
  if (identity.kind === "private") return `/api/transfers/${id}/status`;
  if (identity.kind === "bitcoinClient") return `/api/bitcoin/noncustodial/approvals/${id}`;
  return `/api/balance-routing/${id}`;
}

export function presentationPath(identity: PaymentIdentity): string {
  return `/api/payments/presentation/${encodeURIComponent(identity.kind)}/${encodeURIComponent(identity.operationId)}`;
}

/** The Send page link that reopens an original payment. */
export function reopenLink(identity: PaymentIdentity): string {
  return `/send?payment=${encodeURIComponent(identity.operationId)}&kind=${encodeURIComponent(identity.kind)}`;
}
