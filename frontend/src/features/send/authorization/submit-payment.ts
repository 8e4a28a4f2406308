// Submits one signed payment. The payment's identity is written as the pending record before the
// request leaves; from then on only a status check may close it, and a failure never leads to a
// second, different payment.

import type { SecurityStatus } from "../../../native-bridge/native-records";
import { routeIdentity } from "../original-route-binding";
import { isTxid, type PaymentIdentity } from "../pending/payment-identity";
import type { TransferReceipt } from "../pending/transfer-receipt";
import { continuationAfterFunding, readBindingAnswer } from "../original-route-resume";
import type { AuthorizationContext, RouteRecord, SignedSend } from "./payment-context";

export const LOCK_INVALIDATED = "Wallet lock invalidated this transfer.";
export const IDENTITY_UNAVAILABLE = "Original payment identity is unavailable.";
export const SUBMITTING_TEXT = "Submitting the original payment. Do not send it again.";
export const FOREGROUND_PAYMENT_CHANGED = "The foreground payment changed.";
export const UNVERIFIED_AFTER_WRITE =
  "Unable to verify the original payment. It may already have been accepted. Select Check original payment before retrying; do not create another payment.";

export const ROUTE_POLL_MS = 1_500;
const FINAL_ROUTE_STATES = ["FAILED", "CANCELLED", "FROZEN"];

export interface ReviewedFigures {
  amountSats: string;
  serviceFeeSats: string;
  minerFeeSats: string;
  totalDeductedSats: string;
  feePercent: number | null;
  recipient: string;
}

export interface SubmissionDeps {
  post: (path: string, body: Record<string, unknown>) => Promise<Record<string, unknown>>;
  /** A GET through the desktop session, refusing when the session's wallet is not this wallet. */
  read: (path: string) => Promise<Record<string, unknown>>;
  assertGuard: () => void;
  /** A lock seen or the signing generation moved since the payment was signed. */
  lockedSinceSigning: () => boolean;
  /** The native lock state; null outside the desktop window. */
  nativeStatus: (() => Promise<SecurityStatus>) | null;
  writePending: (identity: PaymentIdentity) => void;
  /** Acceptance and the move to the history. */
  acceptAndMove: (identity: PaymentIdentity, answer: Record<string, unknown>) => void;
  removePending: (identity: PaymentIdentity) => void;
  setForeground: (identity: PaymentIdentity | null) => void;
  isForeground: (identity: PaymentIdentity) => boolean;
  setStatusText: (text: string) => void;
  onTrackedApproval: (answer: Record<string, unknown>) => void;
  refreshWallet: () => void;
  sleep: (ms: number) => Promise<void>;
  /** The clock of rebuilt bindings (Date.now when absent). */
  now?: () => number;
  texts: { notSubmitted: string; routingPrepareFailed: string; routingSettlementPending: string };
}

export type SubmissionOutcome =
  | { kind: "receipt"; receipt: TransferReceipt }
  | { kind: "pendingRoute"; identity: PaymentIdentity; record: RouteRecord }
  | { kind: "continuation"; identity: PaymentIdentity; record: RouteRecord; context: AuthorizationContext }
  | { kind: "foregroundChanged" };

/** Thrown by failures after the pending record was written: the payment may have been accepted. */
export class UnverifiedSubmissionError extends Error {
  readonly identity: PaymentIdentity;
  readonly reason: unknown;

  constructor(identity: PaymentIdentity, reason: unknown) {
    super(UNVERIFIED_AFTER_WRITE);
    this.identity = identity;
    this.reason = reason;
  }
}

/** The receipt of a submitted payment: the reviewed figures with its status, reference and txid. */
export function figuresReceipt(direction: string, figures: ReviewedFigures, status: string, reference: string, txid?: string): TransferReceipt {
  const receipt: TransferReceipt = {
    direction,
    amountSats: figures.amountSats,
    recipient: figures.recipient,
    serviceFeeSats: figures.serviceFeeSats,
    networkFeeSats: figures.minerFeeSats,
    totalDebitSats: figures.totalDeductedSats,
    feePercent: figures.feePercent,
    status,
    reference,
  };
  if (txid !== undefined) receipt.txid = txid;
  return receipt;
}

export function submissionIdentity(signed: SignedSend): { direction: string; identity: PaymentIdentity | null } {
  const walletId = signed.context.session.walletId;
  if (signed.context.kind === "bitcoinClient") {
    return { direction: "MAINNET_TO_MAINNET", identity: { walletId, kind: "bitcoinClient", operationId: signed.context.approval.approvalId } };
  }
  if (signed.context.kind === "private") {
    return { direction: "PRIVATE_TO_PRIVATE", identity: { walletId, kind: "private", operationId: signed.context.intent.paymentIntentId } };
  }
  const id = "operation" in signed ? routeIdentity(signed.operation) : undefined;
  const direction = String(signed.context.binding.routeDirection);
  return { direction, identity: id === undefined ? null : { walletId, kind: "balanceRoute", operationId: id } };
}

function acceptedRouteStates(direction: string): string[] {
  return direction === "MAINNET_TO_PRIVATE"
    ? ["FUNDING_BROADCAST", "FUNDING_CONFIRMING", "PRIVATE_CREDITED", "PRIVATE_TRANSFER_SUBMITTED", "COMPLETED"]
    : ["RESERVE_WITHDRAWAL_BROADCAST", "COMPLETED"];
}

export async function submitPayment(signed: SignedSend, figures: ReviewedFigures, deps: SubmissionDeps): Promise<SubmissionOutcome> {
  const { direction, identity } = submissionIdentity(signed);
  const lockCheck = () => {
    if (deps.lockedSinceSigning()) throw new Error(LOCK_INVALIDATED);
  };
  lockCheck();
  if (deps.nativeStatus !== null) {
    const status = await deps.nativeStatus();
    if (status.state !== "UNLOCKED") throw new Error(LOCK_INVALIDATED);
    lockCheck();
  }
  if (identity === null || identity.walletId === "") throw new Error(IDENTITY_UNAVAILABLE);
  deps.assertGuard();
  deps.writePending(identity);
  deps.setForeground(identity);
  deps.setStatusText(SUBMITTING_TEXT);
  try {
    return await afterWrite(signed, figures, deps, identity, direction);
  } catch (error) {
    throw new UnverifiedSubmissionError(identity, error);
  }
}

async function afterWrite(
  signed: SignedSend,
  figures: ReviewedFigures,
  deps: SubmissionDeps,
  identity: PaymentIdentity,
  direction: string,
): Promise<SubmissionOutcome> {
  let status = "queued";
  let txid: string | undefined;
  let finalRoute: RouteRecord | undefined;

  if ("signedPsbt" in signed) {
    const approval = signed.context.approval;
    const answer = await deps.post("/api/bitcoin/noncustodial/submit", {
      approvalId: approval.approvalId,
      psbt: signed.signedPsbt,
      envelope: approval.envelope,
      authorization: signed.authorization,
    });
    if (answer.state !== "BROADCAST" && answer.state !== "CONFIRMED") throw new Error(deps.texts.notSubmitted);
    deps.onTrackedApproval({ ...answer, expiresAt: approval.expiresAt });
    status = answer.state;
    if (typeof answer.txid === "string") txid = answer.txid;
    deps.refreshWallet();
  } else if (signed.context.kind === "private" && "signature" in signed) {
    const answer = await deps.post("/api/transfers", {
      intent: signed.context.intent,
      signature: signed.signature,
      authorization: signed.authorization,
    });
    if (answer.status === "failed" || answer.status === "reversed") throw new Error(deps.texts.notSubmitted);
    status = String(answer.status);
  } else if ("operation" in signed) {
    const id = identity.operationId;
    const accepted = acceptedRouteStates(direction);
    let submitAnswer: RouteRecord | undefined;
    let submitted = false;
    let fundingTxid: string | undefined;
    if (signed.bridgeApproval !== undefined) {
      const answer = await deps.post("/api/bitcoin/noncustodial/submit", {
        approvalId: signed.bridgeApproval.approvalId,
        psbt: signed.signature,
        envelope: signed.bridgeApproval.envelope,
        authorization: signed.authorization,
      });
      submitted = answer.state === "BROADCAST" || answer.state === "CONFIRMED";
      if (typeof answer.txid === "string") fundingTxid = answer.txid;
    } else {
      submitAnswer = await deps.post(`/api/balance-routing/${encodeURIComponent(id)}/submit`, {
        customerSignature: signed.signature,
        sendAuthorization: signed.authorization,
      });
      submitted = accepted.includes(String(submitAnswer.state));
    }
    let last: RouteRecord | undefined;
    const reads = direction === "MIXED_TO_MAINNET" ? 10 : 4;
    for (let read = 0; read < reads; read += 1) {
      if (read > 0) await deps.sleep(ROUTE_POLL_MS);
      try {
        last = await deps.read(`/api/balance-routing/${encodeURIComponent(id)}`);
      } catch (error) {
        if (submitted) break;
        throw error;
      }
      const state = String(last.state);
      if (accepted.includes(state) || FINAL_ROUTE_STATES.includes(state)) break;
      if (direction === "MIXED_TO_MAINNET" && state === "BRIDGE_CONFIRMED") break;
    }
    if (direction === "MIXED_TO_MAINNET" && last?.state === "BRIDGE_CONFIRMED") {
      const continued = await deps.post(`/api/balance-routing/${encodeURIComponent(id)}/continue`, {});
      if (continued.state !== "RESERVE_WITHDRAWAL_PREPARED" || typeof continued.authorization !== "string") {
        throw new Error(deps.texts.routingPrepareFailed);
      }
      // The reserve withdrawal is signed in a second pass through the dialog.
      const fetched = await deps.read(`/api/balance-routing/${encodeURIComponent(id)}`);
      const context = await continuationAfterFunding(signed.context.session, fetched, continued, {
        preview: async (_session, binding) =>
          readBindingAnswer(await deps.post("/api/balance-routing/authorization/preview", { binding }), deps.texts.routingPrepareFailed),
        now: deps.now ?? Date.now,
      });
      return { kind: "continuation", identity, record: continued, context };
    }
    if (last !== undefined && FINAL_ROUTE_STATES.includes(String(last.state))) {
      throw new Error(typeof last.errorCode === "string" && last.errorCode !== "" ? last.errorCode : deps.texts.notSubmitted);
    }
    const lastAccepted = last !== undefined && accepted.includes(String(last.state));
    if (!submitted && !lastAccepted) throw new Error(deps.texts.routingSettlementPending);
    const chosen: RouteRecord = lastAccepted && last !== undefined ? last : (submitAnswer ?? last ?? signed.operation);
    finalRoute = chosen;
    status = String(chosen.state);
    const candidate = direction === "MAINNET_TO_PRIVATE" ? (fundingTxid ?? chosen.fundingTxid) : chosen.reserveWithdrawalTxid;
    if (isTxid(candidate)) txid = candidate;
    deps.refreshWallet();
  }

  if (!deps.isForeground(identity)) {
    deps.removePending(identity);
    return { kind: "foregroundChanged" };
  }
  if (finalRoute !== undefined && finalRoute.state !== "COMPLETED") {
    const record = await deps.read(`/api/balance-routing/${encodeURIComponent(identity.operationId)}`);
    deps.setStatusText("");
    return { kind: "pendingRoute", identity, record };
  }
  const path =
    identity.kind === "private"
      ? `/api/transfers/${encodeURIComponent(identity.operationId)}/status`
      : identity.kind === "bitcoinClient"
        ? `/api/bitcoin/noncustodial/approvals/${encodeURIComponent(identity.operationId)}`
        : `/api/balance-routing/${encodeURIComponent(identity.operationId)}`;
  const answer = await deps.read(path);
  deps.assertGuard();
  if (!deps.isForeground(identity)) throw new Error(FOREGROUND_PAYMENT_CHANGED);
  deps.acceptAndMove(identity, answer);
  const receipt = figuresReceipt(direction, figures, status, identity.operationId, txid);
  deps.removePending(identity);
  return { kind: "receipt", receipt };
}
