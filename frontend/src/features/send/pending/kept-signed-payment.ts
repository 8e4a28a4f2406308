// The signed payment behind a wallet's pending record, kept in this window's memory only (never in
// storage), so that "Check original payment" can still retry that exact operation after the Send
// page was left, or the wallet locked and unlocked, while the service holds no record of it. A
// retry is the same signed payment under the same identity: never a new payment. The next
// payment replaces it, closing the record forgets it, and a restart of the program loses it.

import type { DesktopSession } from "../../../session/desktop-session";
import type { SignedSend } from "../authorization/payment-context";
import type { ReviewedFigures } from "../authorization/submit-payment";
import { samePayment, type PaymentIdentity } from "./payment-identity";

export interface KeptSignedPayment {
  signed: SignedSend;
  figures: ReviewedFigures;
}

const kept = new Map<string, { identity: PaymentIdentity; payment: KeptSignedPayment }>();

/** Keeps the signed payment of the pending record just written for `identity`. */
export function keepSignedPayment(identity: PaymentIdentity, payment: KeptSignedPayment): void {
  kept.set(identity.walletId, { identity: { ...identity }, payment });
}

/** The signed payment kept for exactly this payment, or null. */
export function keptSignedPayment(identity: PaymentIdentity): KeptSignedPayment | null {
  const entry = kept.get(identity.walletId);
  return entry !== undefined && samePayment(entry.identity, identity) ? entry.payment : null;
}

/** Forgets what is kept for a wallet (its payment was closed, or another one replaces it). */
export function forgetSignedPayment(walletId: string | null): void {
  if (walletId !== null) kept.delete(walletId);
}

/** The same signed payment, sent with the wallet's current service session (a lock ends the old one). */
export function withSession(payment: KeptSignedPayment, session: DesktopSession): KeptSignedPayment {
  const previous = payment.signed.context.session;
  if (session.walletId !== previous.walletId || session.deviceId !== previous.deviceId) {
    throw new Error("Wallet authorization changed.");
  }
  return { ...payment, signed: { ...payment.signed, context: { ...payment.signed.context, session } } as SignedSend };
}
