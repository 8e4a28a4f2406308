// The `TransferPreview` the screen builds for a client-signed payment or a balance route (a direct
// private transfer's comes from the service).

import { txText, type Locale } from "../../i18n";
import { SATS_PER_BTC } from "../../lib/btc-amount";
import type { ApprovalPayload } from "./approval-payload";
import { normalizePolicyVersion } from "./policy-version";
import { routeNetworkFeeLimit } from "./route-split-text";

export interface TransferPreview {
  transferType: "private" | "bitcoin";
  amount: number;
  amountSats: string;
  recipientAmount: number;
  feeBps: number;
  feePercent: number;
  serviceFee: number;
  serviceFeeSats: string;
  minerFee: number;
  minerFeeSats: string;
  totalDeducted: number;
  totalDeductedSats: string;
  estimatedWindow: string;
  tierName: string;
  selectedTierId: string;
  completionDelaySeconds: number;
  timingText: string;
  internalFeeEnabled: boolean;
  feeRateGbpMinorPerBtc: string;
  feeExemptionRevision?: string;
  feeExempt?: boolean;
  feePolicyVersion: string;
}

export const APPROVAL_ECONOMICS_TEXT = "approval economics mismatch";

/** A BTC number for display only; every amount that leaves the screen stays in sats. */
export function btcNumber(sats: bigint): number {
  return Number(sats) / Number(SATS_PER_BTC);
}

export function previewFromApproval(payload: ApprovalPayload, locale: Locale, expiryTime: string): TransferPreview {
  const recipient = payload.outputs.find((output) => output.role === "recipient")?.amountSats;
  if (recipient === undefined || !Number.isSafeInteger(recipient) || recipient <= 0) throw new Error(APPROVAL_ECONOMICS_TEXT);
  const serviceFee = payload.outputs.find((output) => output.role === "service_fee")?.amountSats ?? 0;
  if (payload.serviceFeeSats !== serviceFee || payload.totalDebitSats !== recipient + payload.serviceFeeSats + payload.minerFeeSats) {
    throw new Error(APPROVAL_ECONOMICS_TEXT);
  }
  const sats = (value: number) => BigInt(value);
  return {
    transferType: "bitcoin",
    amount: btcNumber(sats(recipient)),
    amountSats: String(recipient),
    recipientAmount: btcNumber(sats(recipient)),
    feeBps: 0,
    feePercent: 0,
    serviceFee: btcNumber(sats(serviceFee)),
    serviceFeeSats: String(serviceFee),
    minerFee: btcNumber(sats(payload.minerFeeSats)),
    minerFeeSats: String(payload.minerFeeSats),
    totalDeducted: btcNumber(sats(payload.totalDebitSats)),
    totalDeductedSats: String(payload.totalDebitSats),
    estimatedWindow: txText(locale, "txApprovalExpires", { time: expiryTime }),
    tierName: txText(locale, "txSignedApproval"),
    selectedTierId: payload.tierId ?? "external",
    completionDelaySeconds: 0,
    timingText: txText(locale, "txBitcoinNetwork"),
    internalFeeEnabled: false,
    feeRateGbpMinorPerBtc: "0",
    feePolicyVersion: normalizePolicyVersion(payload.policyVersion),
  };
}

export interface RouteQuoteFigures {
  direction: string;
  amountSats: string;
  serviceFeeSats: string;
  minerFeeSats: string;
  fundingFeeMaxSats: string;
  totalRequiredSats: string;
  feeBps: number;
  feeRateGbpMinorPerBtc?: string;
  feeExemptionRevision?: string;
  feeExempt?: boolean;
}

export interface RouteTier {
  name: string;
  windowText: string;
}

/** From a verified route quote; `external` for a payment to a Bitcoin address. */
export function previewFromRoute(
  quote: RouteQuoteFigures,
  external: boolean,
  tier: RouteTier,
  policyVersion: string,
  locale: Locale,
): TransferPreview {
  const amount = BigInt(quote.amountSats);
  const minerFee = external ? routeNetworkFeeLimit(quote) : BigInt(quote.minerFeeSats);
  const total = BigInt(quote.totalRequiredSats);
  const chainFunded = quote.direction === "MAINNET_TO_PRIVATE";
  const preview: TransferPreview = {
    transferType: external ? "bitcoin" : "private",
    amount: btcNumber(amount),
    amountSats: quote.amountSats,
    recipientAmount: btcNumber(amount),
    feeBps: quote.feeBps,
    feePercent: quote.feeBps / 100,
    serviceFee: btcNumber(BigInt(quote.serviceFeeSats)),
    serviceFeeSats: quote.serviceFeeSats,
    minerFee: btcNumber(minerFee),
    minerFeeSats: minerFee.toString(),
    totalDeducted: btcNumber(total),
    totalDeductedSats: quote.totalRequiredSats,
    estimatedWindow: chainFunded ? txText(locale, "txStatusAwaitingBitcoinConfirmation") : tier.windowText,
    tierName: tier.name,
    selectedTierId: "balance-routing",
    completionDelaySeconds: 0,
    timingText: txText(locale, "txBitcoinNetwork"),
    internalFeeEnabled: false,
    feeRateGbpMinorPerBtc: external ? "0" : (quote.feeRateGbpMinorPerBtc ?? "0"),
    feePolicyVersion: policyVersion,
  };
  if (chainFunded) {
    preview.feeExemptionRevision = quote.feeExemptionRevision;
    preview.feeExempt = quote.feeExempt;
  }
  return preview;
}
