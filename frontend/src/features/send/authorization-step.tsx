// The authorization the preview opens with "Authorise & Sign Transfer": what the preview staged is
// turned into the signing context of its kind and handed to the vault dialog, which signs the
// payment and hands it to the submission of the Send page. Mounted for as long as the send screen
// is, so its lock monitor watches the whole screen.

import { useMemo } from "react";
import type { AuthorizationHandoff } from "./authorization-context";
import type { AuthorizationContext } from "./authorization/payment-context";
import { PaymentAuthorization } from "./authorization/payment-authorization";
import type { ReviewedFigures, SubmissionOutcome } from "./authorization/submit-payment";

export interface AuthorizationStepProps {
  /** Present while the dialog is open. */
  handoff: AuthorizationHandoff | undefined;
  /** The recipient the preview showed (the receipt's). */
  recipient: string;
  /** The tier chosen on the form (a new route's funding leg is prepared with it). */
  selectedTierId: string | undefined;
  /** The dialog closed (signed or not). */
  onClose: () => void;
  /** The staged authorization must be dropped: the dialog closed unsigned or signing failed. */
  onDiscard: () => void;
  /** The wallet locked while the screen showed: everything staged must be dropped. */
  onLocked: () => void;
  /** The signed payment is about to be submitted. */
  onSubmitting: () => void;
  /** The signed payment was handed to the submission (null: it ended on the status screen). */
  onSubmitted: (outcome: SubmissionOutcome | null) => void;
  /** The submission stopped before anything was sent. */
  onSubmissionFailed: (error: unknown) => void;
  /** Stages the same reviewed payment again after a failed try in the open dialog. */
  onRestage?: () => Promise<void>;
}

/** The signing context of the kind the preview staged. */
export function signingContext(handoff: AuthorizationHandoff, selectedTierId: string | undefined): AuthorizationContext {
  const { context, bindingAnswer } = handoff;
  if (context.kind === "private") return { kind: "private", session: context.session, intent: context.intent, answer: bindingAnswer };
  if (context.kind === "bitcoinClient") {
    const { approvalId, envelope, psbt } = context.approval;
    const expiry = handoff.preparedApproval?.payload.expiresAt;
    const approval = { approvalId, envelope, psbt, ...(typeof expiry === "number" ? { expiresAt: new Date(expiry * 1000).toISOString() } : {}) };
    return { kind: "bitcoinClient", session: context.session, approval, answer: bindingAnswer };
  }
  const routed: Extract<AuthorizationContext, { kind: "balanceRoute" }> = {
    kind: "balanceRoute",
    session: context.session,
    binding: context.binding,
    answer: bindingAnswer,
    idempotencyKey: handoff.paymentIds.idempotencyKey,
  };
  if (selectedTierId !== undefined) routed.selectedTierId = selectedTierId;
  if (context.operation !== undefined) routed.record = context.operation;
  if (context.continuation !== undefined) routed.continuation = context.continuation;
  if (context.bridgeResume !== undefined) routed.bridgeResume = context.bridgeResume;
  return routed;
}

/** The figures the receipt shows: the preview's, with the recipient it showed. */
export function reviewedFigures(handoff: AuthorizationHandoff, recipient: string): ReviewedFigures {
  const { preview } = handoff;
  return {
    amountSats: preview.amountSats,
    serviceFeeSats: preview.serviceFeeSats,
    minerFeeSats: preview.minerFeeSats,
    totalDeductedSats: preview.totalDeductedSats,
    feePercent: Number.isFinite(preview.feePercent) ? preview.feePercent : null,
    recipient,
  };
}

const NO_FIGURES: ReviewedFigures = { amountSats: "0", serviceFeeSats: "0", minerFeeSats: "0", totalDeductedSats: "0", feePercent: null, recipient: "" };

export function AuthorizationStep(props: AuthorizationStepProps) {
  const { handoff, recipient, selectedTierId, onClose, onDiscard, onLocked, onSubmitting, onSubmitted, onSubmissionFailed, onRestage } = props;
  const context = useMemo(() => (handoff === undefined ? null : signingContext(handoff, selectedTierId)), [handoff, selectedTierId]);
  const figures = useMemo(() => (handoff === undefined ? NO_FIGURES : reviewedFigures(handoff, recipient)), [handoff, recipient]);
  return (
    <PaymentAuthorization
      context={context}
      figures={figures}
      open={handoff !== undefined}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      onDiscard={onDiscard}
      onLocked={onLocked}
      onSubmitting={onSubmitting}
      onSubmitted={onSubmitted}
      onSubmissionFailed={onSubmissionFailed}
      onRestage={onRestage}
    />
  );
}
