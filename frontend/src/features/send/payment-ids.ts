// The identity of the payment under review: kept while the reviewed payment stays the same, so a
// retried authorization or submission carries the same ids; drawn afresh when it changes.

export interface PaymentIds {
  paymentIntentId: string;
  idempotencyKey: string;
  nonce: string;
}

export function drawPaymentIds(): PaymentIds {
  return Object.freeze({ paymentIntentId: crypto.randomUUID(), idempotencyKey: crypto.randomUUID(), nonce: crypto.randomUUID() });
}

export interface ReviewedPaymentFields {
  transferType: string;
  routeDirection: string;
  sourceBalance: "private" | "confirmed-mainnet";
  /** The Private destination or the Bitcoin network. */
  destinationType: string;
  network: string;
  recipient: string;
  amountSats: string;
  serviceFeeSats: string;
  minerFeeSats: string;
  totalSats: string;
  tierId: string;
  feePolicyVersion: string;
  /** Direct private transfers only. */
  feeBps?: number;
  feeExemptionRevision?: string;
  feeExempt?: boolean;
}

/** The compact JSON of what a preview showed. */
export function reviewedPaymentKey(fields: ReviewedPaymentFields): string {
  return JSON.stringify({
    transferType: fields.transferType,
    routeDirection: fields.routeDirection,
    sourceBalance: fields.sourceBalance,
    destinationType: fields.destinationType,
    network: fields.network,
    recipient: fields.recipient,
    amountSats: fields.amountSats,
    serviceFeeSats: fields.serviceFeeSats,
    minerFeeSats: fields.minerFeeSats,
    totalSats: fields.totalSats,
    tierId: fields.tierId,
    feePolicyVersion: fields.feePolicyVersion,
    feeBps: fields.feeBps,
    feeExemptionRevision: fields.feeExemptionRevision,
    feeExempt: fields.feeExempt,
  });
}

/** Holds the last reviewed key and its ids. `review` tells whether the payment changed (and so
 * whether everything staged must be discarded). */
export class ReviewedPayment {
  private key: string | undefined;
  private current: PaymentIds = drawPaymentIds();

  get ids(): PaymentIds {
    return this.current;
  }

  /** Stores the key of the payment about to be shown; true when it differs from the last one. */
  review(key: string): boolean {
    const changed = this.key !== undefined && this.key !== key;
    if (changed) this.current = drawPaymentIds();
    this.key = key;
    return changed;
  }

  /** After a submission, a reset or a closed original payment: fresh ids, nothing remembered. */
  reset(): void {
    this.key = undefined;
    this.current = drawPaymentIds();
  }
}
