// The success screen's record of a payment.

export interface TransferReceipt {
  direction: string;
  amountSats: string;
  recipient: string;
  serviceFeeSats: string;
  networkFeeSats: string;
  totalDebitSats: string;
  feePercent: number | null;
  status: string;
  reference: string;
  txid?: string;
  /** Route receipts: the fees shown are limits. */
  authorisedMaximum?: boolean;
  privateContributionSats?: string;
  mainnetContributionSats?: string;
}

/** Done: confirmed or completed. */
export function isReceiptDone(status: string): boolean {
  const upper = status.toUpperCase();
  return upper === "CONFIRMED" || upper === "COMPLETED";
}
