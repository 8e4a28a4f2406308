// The receipt of an opened client-signed payment, built only when the status answer and the one
// matching approvals entry agree on every economic field.

import { validateBitcoinDestination } from "../../../lib/bitcoin-address";
import type { PaymentIdentity } from "./payment-identity";
import { isTxid } from "./payment-identity";
import { MAX_SATS, isSatsText } from "./sats-text";
import { statusCheck } from "./status-check";
import type { TransferReceipt } from "./transfer-receipt";

export const RECEIPT_NOT_VERIFIED = "Original Bitcoin receipt is not verified.";
export const RECEIPT_DETAILS_UNAVAILABLE = "Original Bitcoin receipt details are unavailable.";
export const RECEIPT_DETAILS_CHANGED = "Original Bitcoin receipt details changed.";
export const RECEIPT_AMOUNTS_INVALID = "Original Bitcoin receipt amounts are invalid.";
export const RECEIPT_ECONOMICS_INVALID = "Original Bitcoin receipt economics are invalid.";

type Entry = Readonly<Record<string, unknown>>;

function isCanonicalDestination(recipient: unknown, network: string): boolean {
  if (typeof recipient !== "string") return false;
  try {
    return validateBitcoinDestination(recipient, network).canonicalAddress === recipient;
  } catch {
    return false;
  }
}

export function clientSignedReceipt(identity: PaymentIdentity, answer: Entry, approvals: readonly Entry[]): TransferReceipt {
  const check = statusCheck(identity, answer);
  if (
    (check.state !== "BROADCAST" && check.state !== "CONFIRMED") ||
    (answer.walletId !== undefined && answer.walletId !== identity.walletId) ||
    !isTxid(answer.txid)
  ) {
    throw new Error(RECEIPT_NOT_VERIFIED);
  }
  const matches = approvals.filter((entry) => entry.approvalId === identity.operationId);
  if (matches.length !== 1) throw new Error(RECEIPT_DETAILS_UNAVAILABLE);
  const entry = matches[0]!;
  const network = entry.network;
  if (
    entry.state !== check.state ||
    entry.txid !== answer.txid ||
    typeof network !== "string" ||
    !["mainnet", "signet", "regtest"].includes(network) ||
    !isCanonicalDestination(entry.recipient, network)
  ) {
    throw new Error(RECEIPT_DETAILS_CHANGED);
  }
  const { recipientAmountSats: amount, serviceFeeSats: service, minerFeeSats: miner, totalDebitSats: total } = entry;
  if (!isSatsText(amount) || !isSatsText(service) || !isSatsText(miner) || !isSatsText(total)) throw new Error(RECEIPT_AMOUNTS_INVALID);
  const sum = BigInt(amount) + BigInt(service) + BigInt(miner);
  if (BigInt(amount) <= 0n || service !== "0" || BigInt(total) !== sum || BigInt(total) > MAX_SATS) throw new Error(RECEIPT_ECONOMICS_INVALID);
  return {
    direction: "MAINNET_TO_MAINNET",
    amountSats: amount,
    recipient: entry.recipient as string,
    serviceFeeSats: service,
    networkFeeSats: miner,
    totalDebitSats: total,
    feePercent: 0,
    status: check.state,
    reference: identity.operationId,
    txid: answer.txid,
  };
}
