// Receipts and card data built from a route's operation record. Each builder checks the record's
// figures strictly and answers null (or throws the text the screen shows) when they do not add up.

import { routeIdentity } from "../original-route-binding";
import type { PaymentIdentity } from "./payment-identity";
import { isTxid } from "./payment-identity";
import { isDigitText, isSatsText } from "./sats-text";
import type { TransferReceipt } from "./transfer-receipt";

type RouteRecord = Readonly<Record<string, unknown>>;

export interface BroadcastRouteReceipt {
  walletId: string;
  operationId: string;
  network: string;
  recipient: string;
  amountSats: string;
  serviceFeeSats: string;
  networkFeeLimitSats: string;
  totalDebitLimitSats: string;
  txid: string;
  confirmed: boolean;
}

const NETWORKS = ["mainnet", "signet", "regtest"];
const big = (text: string) => BigInt(text);
const blank = (value: unknown) => typeof value !== "string" || value.trim() === "";

function matchesIdentity(record: RouteRecord, identity: PaymentIdentity): boolean {
  const { id, routeId } = record;
  if (id === undefined && routeId === undefined) return false;
  return (id === undefined || id === identity.operationId) && (routeId === undefined || routeId === identity.operationId);
}

/** The route's network-fee limit: `minerFeeSats`, plus `fundingFeeMaxSats` for mixed funding. */
function networkFeeLimit(record: RouteRecord): bigint | null {
  if (!isSatsText(record.minerFeeSats)) return null;
  if (record.direction !== "MIXED_TO_MAINNET") return big(record.minerFeeSats);
  return isSatsText(record.fundingFeeMaxSats) ? big(record.minerFeeSats) + big(record.fundingFeeMaxSats) : null;
}

function bindingAgrees(record: RouteRecord, walletId: string): boolean {
  const binding = record.authorizationBinding;
  if (binding === undefined) return true;
  if (binding === null || typeof binding !== "object") return false;
  const b = binding as RouteRecord;
  const pairs: Array<[string, string]> = [
    ["routeDirection", "direction"],
    ["network", "network"],
    ["recipient", "destination"],
    ["amountSats", "amountSats"],
    ["serviceFeeSats", "serviceFeeSats"],
    ["totalDebitSats", "totalDebitSats"],
    ["maxFeeSats", "minerFeeSats"],
  ];
  if (record.direction === "MIXED_TO_MAINNET") {
    pairs.push(["privateContributionSats", "privateContributionSats"], ["mainnetContributionSats", "mainnetContributionSats"], ["fundingFeeMaxSats", "fundingFeeMaxSats"]);
  }
  return b.kind === "balance_route" && b.walletId === walletId && pairs.every(([bk, rk]) => b[bk] === record[rk]);
}

export function broadcastRouteReceipt(identity: PaymentIdentity | null, record: RouteRecord | null, walletId: string): BroadcastRouteReceipt | null {
  if (identity === null || record === null || identity.kind !== "balanceRoute" || identity.walletId !== walletId) return null;
  if (!matchesIdentity(record, identity)) return null;
  const r = record;
  if (r.direction !== "PRIVATE_TO_MAINNET" && r.direction !== "MIXED_TO_MAINNET") return null;
  if (r.state !== "RESERVE_WITHDRAWAL_BROADCAST" && r.state !== "COMPLETED") return null;
  if (typeof r.network !== "string" || !NETWORKS.includes(r.network) || blank(r.destination) || !isTxid(r.reserveWithdrawalTxid)) return null;
  if (!isSatsText(r.amountSats) || !isSatsText(r.serviceFeeSats) || !isSatsText(r.minerFeeSats) || !isSatsText(r.totalDebitSats)) return null;
  if (r.amountSats === "0") return null;
  const limit = networkFeeLimit(r);
  if (limit === null || big(r.amountSats) + big(r.serviceFeeSats) + limit !== big(r.totalDebitSats)) return null;
  if (r.direction === "MIXED_TO_MAINNET") {
    if (!isSatsText(r.privateContributionSats) || !isSatsText(r.mainnetContributionSats)) return null;
    if (big(r.privateContributionSats) + big(r.mainnetContributionSats) !== big(r.amountSats) + big(r.serviceFeeSats) + big(r.minerFeeSats)) return null;
  }
  if (!bindingAgrees(r, walletId)) return null;
  return {
    walletId,
    operationId: identity.operationId,
    network: r.network,
    recipient: r.destination as string,
    amountSats: r.amountSats,
    serviceFeeSats: r.serviceFeeSats,
    networkFeeLimitSats: limit.toString(),
    totalDebitLimitSats: r.totalDebitSats,
    txid: r.reserveWithdrawalTxid,
    confirmed: r.state === "COMPLETED",
  };
}

export type RouteCardKey =
  | "privateSubmitted"
  | "bitcoinSubmitted"
  | "fundingPreparing"
  | "payoutPreparing"
  | "finalPayout"
  | "fundingConfirming"
  | "privatePending"
  | "privateProgress"
  | "payoutBroadcast"
  | "payoutPending"
  | "txStatusAwaitingBitcoinConfirmation"
  | "txProcessingPrivately";

export interface PendingRouteCard {
  direction: string;
  state: string;
  heading: RouteCardKey;
  status: RouteCardKey;
  detail: RouteCardKey;
  recipient: string;
  amountSats: string;
  serviceFeeSats: string;
  minerFeeSats: string;
  totalDebitSats: string;
  privateContributionSats: string;
  mainnetContributionSats: string;
  fundingFeeMaxSats?: string;
  reference: string;
  fundingTxid?: string;
  recipientTxid?: string;
}

const PRIVATE_CARD_STATES = ["FUNDING_BROADCAST", "FUNDING_CONFIRMING", "BRIDGE_CONFIRMED", "PRIVATE_CREDITED", "PRIVATE_TRANSFER_SUBMITTED"];
const PAYOUT_CARD_STATES = ["FUNDING_BROADCAST", "FUNDING_CONFIRMING", "BRIDGE_CONFIRMED", "RESERVE_WITHDRAWAL_PREPARED", "RESERVE_WITHDRAWAL_SIGNED", "RESERVE_WITHDRAWAL_BROADCAST"];

export function pendingRouteCard(record: RouteRecord | null, identity: PaymentIdentity | null): PendingRouteCard | null {
  if (record === null || identity === null || routeIdentity(record) !== identity.operationId) return null;
  const r = record;
  if (blank(r.destination) || !isDigitText(r.amountSats) || BigInt(r.amountSats) <= 0n) return null;
  if (!isDigitText(r.serviceFeeSats) || !isDigitText(r.minerFeeSats) || !isDigitText(r.totalDebitSats)) return null;
  const state = String(r.state);
  const direction = String(r.direction);
  const funding = state === "FUNDING_BROADCAST" || state === "FUNDING_CONFIRMING";
  const fundingTxid = isTxid(r.fundingTxid) ? r.fundingTxid : undefined;
  const withdrawalTxid = isTxid(r.reserveWithdrawalTxid) ? r.reserveWithdrawalTxid : undefined;
  let heading: RouteCardKey;
  let status: RouteCardKey;
  let detail: RouteCardKey;
  let recipientTxid: string | undefined;
  if (direction === "MAINNET_TO_PRIVATE" && PRIVATE_CARD_STATES.includes(state)) {
    heading = "privateSubmitted";
    status = funding ? "txStatusAwaitingBitcoinConfirmation" : "txProcessingPrivately";
    detail = funding ? "privatePending" : "privateProgress";
  } else if ((direction === "PRIVATE_TO_MAINNET" || direction === "MIXED_TO_MAINNET") && PAYOUT_CARD_STATES.includes(state)) {
    const broadcast = state === "RESERVE_WITHDRAWAL_BROADCAST" && withdrawalTxid !== undefined;
    heading = broadcast ? "bitcoinSubmitted" : funding ? "fundingPreparing" : "payoutPreparing";
    status = broadcast ? "txStatusAwaitingBitcoinConfirmation" : funding ? "fundingConfirming" : "finalPayout";
    detail = broadcast ? "payoutBroadcast" : "payoutPending";
    if (broadcast) recipientTxid = withdrawalTxid;
  } else {
    return null;
  }
  const card: PendingRouteCard = {
    direction,
    state,
    heading,
    status,
    detail,
    recipient: r.destination as string,
    amountSats: r.amountSats,
    serviceFeeSats: r.serviceFeeSats,
    minerFeeSats: r.minerFeeSats,
    totalDebitSats: r.totalDebitSats,
    privateContributionSats: isDigitText(r.privateContributionSats) ? r.privateContributionSats : "0",
    mainnetContributionSats: isDigitText(r.mainnetContributionSats) ? r.mainnetContributionSats : "0",
    reference: identity.operationId,
  };
  if (direction === "MIXED_TO_MAINNET" && isDigitText(r.fundingFeeMaxSats)) card.fundingFeeMaxSats = r.fundingFeeMaxSats;
  if (fundingTxid !== undefined) card.fundingTxid = fundingTxid;
  if (recipientTxid !== undefined) card.recipientTxid = recipientTxid;
  return card;
}

export const COMPLETED_IDENTITY = "The original payment identity does not match. No success receipt can be shown.";
export const COMPLETED_NOT_VERIFIED = "Payment delivery is not yet verified. No success receipt can be shown.";
export const COMPLETED_NO_AMOUNT = "The completed payment has no recipient amount.";

/** The success receipt of a completed route. */
export function completedRouteReceipt(record: RouteRecord, identity: PaymentIdentity): TransferReceipt {
  const r = record;
  if (routeIdentity(r) !== identity.operationId) throw new Error(COMPLETED_IDENTITY);
  if (r.state !== "COMPLETED") throw new Error(COMPLETED_NOT_VERIFIED);
  const fields: Array<[string, string]> = [
    ["amountSats", "recipient amount"],
    ["serviceFeeSats", "service fee"],
    ["minerFeeSats", "network fee"],
    ["totalDebitSats", "authorised debit"],
  ];
  for (const [field, what] of fields) {
    if (!isDigitText(r[field])) throw new Error(`The completed payment returned invalid ${what}. Check Activity before retrying.`);
  }
  if (BigInt(r.amountSats as string) <= 0n) throw new Error(COMPLETED_NO_AMOUNT);
  const direction = String(r.direction);
  const txid = direction === "MAINNET_TO_PRIVATE" ? r.fundingTxid : (r.reserveWithdrawalTxid ?? r.fundingTxid);
  const receipt: TransferReceipt = {
    direction,
    amountSats: r.amountSats as string,
    recipient: String(r.destination ?? ""),
    serviceFeeSats: r.serviceFeeSats as string,
    networkFeeSats: r.minerFeeSats as string,
    totalDebitSats: r.totalDebitSats as string,
    feePercent: null,
    status: "COMPLETED",
    reference: identity.operationId,
    authorisedMaximum: true,
  };
  if (typeof txid === "string" && txid !== "") receipt.txid = txid;
  if (isDigitText(r.privateContributionSats)) receipt.privateContributionSats = r.privateContributionSats;
  if (isDigitText(r.mainnetContributionSats)) receipt.mainnetContributionSats = r.mainnetContributionSats;
  return receipt;
}
