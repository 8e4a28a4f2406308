// Review and resume of a route the wallet started earlier: the route is read again, must still
// want a signature from this wallet, its signed binding is rebuilt and previewed at the service,
// and only an answer that is the same binding in every member lets the dialog open. A mixed route
// whose funding confirmed is continued first, so its customer policy is the one signed.

import type { DesktopSession } from "../../session/desktop-session";
import { isSatsText, satsToBtcText } from "./amounts";
import type { ReviewedRoute } from "./authorization-context";
import type { AuthorizationContext, BindingAnswer, RouteRecord } from "./authorization/payment-context";
import { ORIGINAL_ROUTE_TEXT, rebuildOriginalBinding, routeIdentity } from "./original-route-binding";
import { BINDING_CHANGED_TEXT, compareAnsweredBinding, sameFlatObject } from "./route-binding-compare";
import { routeNetworkFeeLimit } from "./route-split-text";
import { isContinuation, isResumable } from "./route-states";
import type { TransferPreview } from "./transfer-preview";
import { btcNumber } from "./transfer-preview";

export const NOT_RESUMABLE = "The original operation is still confirming or its signing result needs verification.";
export const POLICY_UNAVAILABLE = "The original customer policy is unavailable.";
export const REVIEW_AGAIN = "Review the original payment again.";
export const ORIGINAL_CHANGED = "The original payment changed. Check Activity before continuing.";
export const RESUME_FAILED_TITLE = "Original payment cannot yet be resumed";
export const RESUME_FAILED_FALLBACK = "Check the original operation again.";
export const ORIGINAL_WINDOW = "Original payment confirmation and settlement";
export const ORIGINAL_TIMING = "Original operation";

/** The original route under review, as staged for the dialog. */
export interface StagedResume {
  session: DesktopSession;
  /** The rebuilt binding as the service answered it, compared in every member. */
  binding: Readonly<Record<string, unknown>>;
  answer: BindingAnswer;
  record: RouteRecord;
  continuation: boolean;
  bridgeResume: boolean;
}

export interface ResumeDeps {
  session: () => Promise<DesktopSession>;
  /** A read of the route (not guarded). */
  read: (session: DesktopSession, path: string) => Promise<Record<string, unknown>>;
  /** A guarded POST: the continuation. */
  post: (session: DesktopSession, path: string, body: Record<string, unknown>) => Promise<Record<string, unknown>>;
  /** The guarded route authorization preview of a binding. */
  preview: (session: DesktopSession, binding: Readonly<Record<string, unknown>>) => Promise<BindingAnswer>;
  now: () => number;
}

export interface ReviewedOriginal {
  staged: StagedResume;
  /** What the form shows for the original payment. */
  form: { transferType: "private" | "bitcoin"; recipient: string; amount: string };
  preview: TransferPreview;
}

const routePath = (id: string) => `/api/balance-routing/${encodeURIComponent(id)}`;

/** The customer policy text a continuation signs; a continuation without one cannot go on. */
function policyOf(record: RouteRecord): string {
  const policy = record.authorization;
  if (typeof policy !== "string" || policy === "") throw new Error(POLICY_UNAVAILABLE);
  return policy;
}

/** The preview of an original route: its own figures, and the network-fee limit as the fee. */
export function previewFromOriginalRoute(record: RouteRecord, binding: Readonly<Record<string, unknown>>): TransferPreview {
  const { direction, amountSats, serviceFeeSats, minerFeeSats, totalDebitSats } = record;
  const mixed = direction === "MIXED_TO_MAINNET";
  const funding = mixed ? record.fundingFeeMaxSats : "0";
  if (
    !isSatsText(amountSats) ||
    BigInt(amountSats) === 0n ||
    !isSatsText(serviceFeeSats) ||
    !isSatsText(minerFeeSats) ||
    !isSatsText(totalDebitSats) ||
    !isSatsText(funding) ||
    typeof binding.tierId !== "string" ||
    typeof binding.policyVersion !== "string"
  ) {
    throw new Error(ORIGINAL_ROUTE_TEXT);
  }
  const limit = routeNetworkFeeLimit({ direction: String(direction), minerFeeSats, fundingFeeMaxSats: funding });
  return {
    transferType: direction === "MAINNET_TO_PRIVATE" ? "private" : "bitcoin",
    amount: btcNumber(BigInt(amountSats)),
    amountSats,
    recipientAmount: btcNumber(BigInt(amountSats)),
    feeBps: 0,
    feePercent: 0,
    serviceFee: btcNumber(BigInt(serviceFeeSats)),
    serviceFeeSats,
    minerFee: btcNumber(limit),
    minerFeeSats: limit.toString(),
    totalDeducted: btcNumber(BigInt(totalDebitSats)),
    totalDeductedSats: totalDebitSats,
    estimatedWindow: ORIGINAL_WINDOW,
    tierName: binding.tierId,
    selectedTierId: "balance-routing",
    completionDelaySeconds: 0,
    timingText: ORIGINAL_TIMING,
    internalFeeEnabled: false,
    feeRateGbpMinorPerBtc: "0",
    feePolicyVersion: binding.policyVersion,
  };
}

/** The staged original as the preview reads a reviewed route: its direction and split come from the record. */
export function reviewedRouteOfOriginal(staged: Pick<StagedResume, "record" | "binding">): ReviewedRoute {
  const { record } = staged;
  const fundingFeeMaxSats = isSatsText(record.fundingFeeMaxSats) ? record.fundingFeeMaxSats : "0";
  return { quote: { ...record, fundingFeeMaxSats }, binding: staged.binding };
}

/** "Review and resume original payment": the staged route, the form's values and the preview. */
export async function reviewOriginalRoute(routeId: string, deps: ResumeDeps): Promise<ReviewedOriginal> {
  const session = await deps.session();
  let record: RouteRecord = await deps.read(session, routePath(routeId));
  if (routeIdentity(record) !== routeId) throw new Error(ORIGINAL_ROUTE_TEXT);
  if (!isResumable(record)) throw new Error(NOT_RESUMABLE);
  const continuation = isContinuation(record);
  if (continuation && record.direction === "MIXED_TO_MAINNET") {
    const continued = await deps.post(session, `${routePath(routeId)}/continue`, {});
    const fetched = await deps.read(session, routePath(routeId));
    record = { ...fetched, ...continued };
    if (routeIdentity(record) !== routeId) throw new Error(ORIGINAL_ROUTE_TEXT);
  }
  const policy = continuation ? policyOf(record) : undefined;
  const binding = await rebuildOriginalBinding(record, session.walletId, new Date(deps.now()), policy);
  const answer = await deps.preview(session, binding);
  const compared = compareAnsweredBinding(binding, answer.binding);
  const preview = previewFromOriginalRoute(record, compared);
  return {
    staged: { session, binding: compared, answer, record: Object.freeze({ ...record }), continuation, bridgeResume: !continuation },
    form: {
      transferType: preview.transferType,
      recipient: String(record.destination ?? ""),
      amount: satsToBtcText(BigInt(preview.amountSats)),
    },
    preview,
  };
}

/**
 * "Authorise & Sign Transfer" for a reviewed original: the route is read and its binding rebuilt
 * once more; both the rebuilt binding and the service's answer must be the staged binding but for
 * the fresh expiry. Answers what the dialog signs.
 */
export async function resumeStagedRoute(staged: StagedResume, deps: ResumeDeps): Promise<StagedResume> {
  const session = await deps.session();
  if (staged.binding.walletId !== session.walletId) throw new Error(REVIEW_AGAIN);
  const id = routeIdentity(staged.record);
  if (id === undefined) throw new Error(ORIGINAL_CHANGED);
  const fetched = await deps.read(session, routePath(id));
  if (routeIdentity(fetched) !== id || !isResumable(fetched)) throw new Error(ORIGINAL_CHANGED);
  const policy = staged.continuation ? policyOf(fetched) : undefined;
  const rebuilt = await rebuildOriginalBinding(fetched, session.walletId, new Date(deps.now()), policy);
  if (!sameFlatObject(rebuilt, staged.binding, ["expiresAt"])) throw new Error(BINDING_CHANGED_TEXT);
  const answer = await deps.preview(session, rebuilt);
  const compared = compareAnsweredBinding(rebuilt, answer.binding);
  if (!sameFlatObject(compared, staged.binding, ["expiresAt"])) throw new Error(BINDING_CHANGED_TEXT);
  return {
    session,
    binding: compared,
    answer,
    record: Object.freeze({ ...staged.record, ...fetched }),
    continuation: staged.continuation,
    bridgeResume: staged.bridgeResume,
  };
}

/**
 * The reserve-withdrawal leg of a mixed route whose funding confirmed during the submission: the
 * route read again, its binding rebuilt with the continuation's customer policy and previewed.
 */
export async function continuationAfterFunding(
  session: DesktopSession,
  fetched: RouteRecord,
  continued: RouteRecord,
  deps: Pick<ResumeDeps, "preview" | "now">,
): Promise<AuthorizationContext> {
  const binding = await rebuildOriginalBinding(fetched, session.walletId, new Date(deps.now()), policyOf(continued));
  const answer = await deps.preview(session, binding);
  const compared = compareAnsweredBinding(binding, answer.binding);
  return { kind: "balanceRoute", session, binding: compared, answer, record: continued, continuation: true, bridgeResume: false };
}

/** The signing context of a staged original route. */
export function resumeContext(staged: StagedResume): AuthorizationContext {
  return {
    kind: "balanceRoute",
    session: staged.session,
    binding: staged.binding,
    answer: staged.answer,
    record: staged.record,
    continuation: staged.continuation,
    bridgeResume: staged.bridgeResume,
  };
}

/** A service answer to a binding preview, checked member by member. */
export function readBindingAnswer(reply: Record<string, unknown>, invalid: string): BindingAnswer {
  const binding = reply.binding;
  if (
    typeof reply.challengeId !== "string" ||
    reply.challengeId === "" ||
    binding === null ||
    typeof binding !== "object" ||
    Array.isArray(binding) ||
    typeof reply.bindingHash !== "string"
  ) {
    throw new Error(invalid);
  }
  return { challengeId: reply.challengeId, binding: binding as Record<string, unknown>, bindingHash: reply.bindingHash };
}
