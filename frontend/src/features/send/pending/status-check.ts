// Whether the service's status answer closes a pending payment: completed, closed without
// completion, or still open (with the text the status screen shows for each case).

import { ROUTE_STATES } from "../route-states";
import { exemptPaymentId } from "./exempt-payment";
import type { PaymentIdentity, PaymentKind } from "./payment-identity";

export const RESPONSE_IDENTITY = "Original payment response identity cannot be verified.";
export const STATUS_MISSING = "Original payment status was not returned.";
export const STATUS_UNKNOWN = "Original payment status is unknown. Do not send it again.";
export const NOT_FOUND_TEXT =
  "No accepted record was found for the original payment. This alone does not prove it was never accepted. Keep this reference and check again; do not send a replacement.";

const KNOWN_STATES: Readonly<Record<PaymentKind, readonly string[]>> = {
  private: ["not_found", "queued", "completed", "reversed", "failed"],
  bitcoinClient: ["ISSUED", "SIGNED", "BROADCASTING", "BROADCAST", "CONFIRMED", "CONFLICTED", "EXPIRED", "CANCELLED", "REJECTED"],
  balanceRoute: ROUTE_STATES,
};

const COMPLETED: Readonly<Record<PaymentKind, readonly string[]>> = {
  private: ["completed"],
  bitcoinClient: ["CONFIRMED"],
  balanceRoute: ["COMPLETED"],
};

const CLOSED: Readonly<Record<PaymentKind, readonly string[]>> = {
  private: ["reversed", "failed"],
  bitcoinClient: ["EXPIRED", "CANCELLED", "REJECTED"],
  balanceRoute: ["CANCELLED"],
};

export interface StatusCheck {
  state: string;
  completed: boolean;
  closed: boolean;
  verified: boolean;
  message: string;
}

type Answer = Readonly<Record<string, unknown>>;

export function answerIdentity(kind: PaymentKind, answer: Answer): unknown {
  return kind === "private" ? answer.paymentIntentId : kind === "bitcoinClient" ? answer.approvalId : answer.id;
}

export function answerState(kind: PaymentKind, answer: Answer): unknown {
  return kind === "private" ? answer.status : answer.state;
}

export function statusCheck(identity: PaymentIdentity, answer: Answer, exemptId: string | null = exemptPaymentId()): StatusCheck {
  const { kind, operationId: id } = identity;
  if (answerIdentity(kind, answer) !== id) throw new Error(RESPONSE_IDENTITY);
  const raw = answerState(kind, answer);
  if (raw === undefined || raw === null || raw === "") throw new Error(STATUS_MISSING);
  if (typeof raw !== "string" || !KNOWN_STATES[kind].includes(raw)) throw new Error(STATUS_UNKNOWN);
  const state = raw;
  const completed = COMPLETED[kind].includes(state);
  const exemptNotFound = kind === "private" && state === "not_found" && exemptId !== null && id.toLowerCase() === exemptId;
  const closed = CLOSED[kind].includes(state) || exemptNotFound;
  let message: string;
  if (completed) message = `Original payment ${id}: ${state}. It completed. Do not repeat it. Check Activity for its original outcome.`;
  else if (closed) {
    message = `Original payment ${id}: ${state}. The server confirms this operation is closed without completion. You may return to Send; nothing new was submitted.`;
  } else if (state === "not_found") message = NOT_FOUND_TEXT;
  else if (state === "FAILED" || state === "FROZEN" || state === "CONFLICTED") {
    message = `Original status: ${state}. Completion or safe release has not been established. Keep this reference and contact support for an authoritative review; do not send a replacement.`;
  } else {
    message = `Original status: ${state}. The original operation is still pending. Nothing new was submitted. Check again after it progresses; do not send a replacement.`;
  }
  return { state, completed, closed, verified: completed || closed, message };
}
