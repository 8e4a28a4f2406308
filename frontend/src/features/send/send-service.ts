// The send screen's service calls: each carries the session's bearer token (the Bitcoin status
// goes without), every POST body is compact JSON, and each ends at the request time-out.

import { apiRequest } from "../../api/api-runtime";
import { getBitcoinOperationalStatus, type BitcoinOperationalStatus } from "../../api/bitcoin-status";
import type { FeePolicy } from "./fee-tiers";
import { withDeadline } from "./service-deadline";

function bearer(token: string): HeadersInit {
  return { authorization: `Bearer ${token}` };
}

function post<T>(path: string, token: string, body: unknown, signal?: AbortSignal): Promise<T> {
  const options = { method: "POST", headers: bearer(token), body: JSON.stringify(body) };
  return withDeadline((deadline) => apiRequest<T>(path, { ...options, signal: deadline }), signal);
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

export const INVALID_ANSWER = "The server returned an invalid answer.";

function record(value: unknown): Record<string, unknown> {
  if (!isRecord(value)) throw new Error(INVALID_ANSWER);
  return value;
}

export function fetchFeePolicy(token: string): Promise<FeePolicy> {
  return withDeadline((signal) => apiRequest<unknown>("/fee-policy", { headers: bearer(token), signal })).then((value) => {
    const policy = record(value);
    if (!Array.isArray(policy.tiers) || (typeof policy.version !== "string" && typeof policy.version !== "number")) {
      throw new Error(INVALID_ANSWER);
    }
    return policy as unknown as FeePolicy;
  });
}

export function fetchBitcoinStatus(): Promise<BitcoinOperationalStatus> {
  return getBitcoinOperationalStatus({ cache: "no-store" });
}

export interface RouteQuoteRequest {
  destination: string;
  amountSats: string;
  tierId: string;
}

export function requestRouteQuote(token: string, request: RouteQuoteRequest, signal?: AbortSignal): Promise<Record<string, unknown>> {
  return post<unknown>("/balance-routing/preview", token, { ...request, jointFundingVersion: 1 }, signal).then(record);
}

export interface TransferPreviewRequest {
  transferType: "private";
  amountSats: string;
  feeBps: number;
  recipient: string;
  tierId: string;
}

export function requestTransferPreview(token: string, request: TransferPreviewRequest): Promise<Record<string, unknown>> {
  return post<unknown>("/transfers/preview", token, request).then(record);
}

export type PrepareRequest =
  | { recipient: string; amountSats: string; tierId: string; policyVersion: string }
  | { recipient: string; maximum: true; tierId: string; policyVersion: string };

export interface PreparedApprovalAnswer {
  approvalId: string;
  envelope: { payloadBase64: string; signatureBase64: string };
  psbt: string;
}

export async function prepareBitcoinApproval(token: string, request: PrepareRequest): Promise<PreparedApprovalAnswer> {
  const answer = record(await post<unknown>("/bitcoin/noncustodial/prepare", token, request));
  const envelope = answer.envelope;
  if (
    typeof answer.approvalId !== "string" ||
    answer.approvalId === "" ||
    typeof answer.psbt !== "string" ||
    !isRecord(envelope) ||
    typeof envelope.payloadBase64 !== "string" ||
    typeof envelope.signatureBase64 !== "string"
  ) {
    throw new Error(INVALID_ANSWER);
  }
  return {
    approvalId: answer.approvalId,
    psbt: answer.psbt,
    envelope: { payloadBase64: envelope.payloadBase64, signatureBase64: envelope.signatureBase64 },
  };
}

/** Cancels a prepared approval; the outcome is ignored. */
export async function cancelBitcoinApproval(token: string, approvalId: string): Promise<void> {
  try {
    await post(`/bitcoin/noncustodial/approvals/${encodeURIComponent(approvalId)}/cancel`, token, {});
  } catch {
    // a cancel that fails leaves the approval to expire at the service
  }
}

/** Cancels a staged send authorization; the outcome is ignored. */
export async function cancelSendAuthorization(token: string, id: string): Promise<void> {
  try {
    await post(`/bitcoin/send-authorization/${encodeURIComponent(id)}/cancel`, token, {});
  } catch {
    // a cancel that fails leaves the challenge to expire at the service
  }
}

/** The answer of either authorization preview. */
export interface BindingPreviewAnswer {
  challengeId: string;
  binding: Record<string, unknown>;
  bindingHash: string;
}

function bindingAnswer(value: unknown): BindingPreviewAnswer {
  const answer = record(value);
  if (typeof answer.challengeId !== "string" || answer.challengeId === "" || !isRecord(answer.binding) || typeof answer.bindingHash !== "string") {
    throw new Error(INVALID_ANSWER);
  }
  return { challengeId: answer.challengeId, binding: answer.binding, bindingHash: answer.bindingHash };
}

export async function requestRouteAuthorizationPreview(token: string, binding: Readonly<Record<string, unknown>>): Promise<BindingPreviewAnswer> {
  return bindingAnswer(await post<unknown>("/balance-routing/authorization/preview", token, { binding }));
}

export async function requestSendAuthorizationPreview(token: string, body: Record<string, unknown>): Promise<BindingPreviewAnswer> {
  return bindingAnswer(await post<unknown>("/bitcoin/send-authorization/preview", token, body));
}
