// The authorization dialog the preview opens with "Authorise & Sign Transfer". It receives the
// reviewed preview, the binding the service will sign, the payment's ids and the kind of send;
// the password, the second factor, native signing and submission happen inside it.

import { useEffect, useMemo, useState } from "react";
import type { AuthorizationHandoff } from "./authorization-context";
import type { AuthorizationContext } from "./authorization/payment-context";
import { PaymentAuthorization } from "./authorization/payment-authorization";
import type { ReviewedFigures } from "./authorization/submit-payment";

export interface AuthorizationStepProps {
  /** Present while the dialog is open. */
  handoff: AuthorizationHandoff | undefined;
  /** The dialog was dismissed without a submission: the caller discards the staged authorization. */
  onClose: () => void;
  /** A payment was submitted; the receipt text for the success screen. */
  onDone: (receipt: { queued: boolean; transferId?: string }) => void;
}

/** What the signing step needs from the handoff of the preview. */
export function signingContext(handoff: AuthorizationHandoff): AuthorizationContext {
  const { context, bindingAnswer } = handoff;
  if (context.kind === "private") return { kind: "private", session: context.session, intent: context.intent, answer: bindingAnswer };
  if (context.kind === "bitcoinClient") {
    const { approvalId, envelope, psbt } = context.approval;
    return { kind: "bitcoinClient", session: context.session, approval: { approvalId, envelope, psbt }, answer: bindingAnswer };
  }
  const routed: AuthorizationContext = {
    kind: "balanceRoute",
    session: context.session,
    binding: context.binding,
    answer: bindingAnswer,
    idempotencyKey: handoff.paymentIds.idempotencyKey,
    selectedTierId: handoff.preview.selectedTierId === "balance-routing" ? undefined : handoff.preview.selectedTierId,
  };
  if (context.operation !== undefined) routed.record = context.operation;
  if (context.continuation !== undefined) routed.continuation = context.continuation;
  if (context.bridgeResume !== undefined) routed.bridgeResume = context.bridgeResume;
  return routed;
}

export function reviewedFigures(handoff: AuthorizationHandoff): ReviewedFigures {
  const { preview, bindingAnswer } = handoff;
  return {
    amountSats: preview.amountSats,
    serviceFeeSats: preview.serviceFeeSats,
    minerFeeSats: preview.minerFeeSats,
    totalDeductedSats: preview.totalDeductedSats,
    feePercent: preview.feePercent,
    recipient: String(bindingAnswer.binding.recipient ?? ""),
  };
}

const NO_FIGURES: ReviewedFigures = { amountSats: "0", serviceFeeSats: "0", minerFeeSats: "0", totalDeductedSats: "0", feePercent: null, recipient: "" };

export function AuthorizationStep({ handoff, onClose, onDone }: AuthorizationStepProps) {
  const [open, setOpen] = useState(false);
  useEffect(() => setOpen(handoff !== undefined), [handoff]);
  const context = useMemo(() => (handoff === undefined ? null : signingContext(handoff)), [handoff]);
  const figures = useMemo(() => (handoff === undefined ? NO_FIGURES : reviewedFigures(handoff)), [handoff]);
  return (
    <PaymentAuthorization
      context={context}
      figures={figures}
      open={open && handoff !== undefined}
      onOpenChange={setOpen}
      onDiscard={onClose}
      onSubmitted={(outcome) => onDone({ queued: outcome?.kind === "receipt" && outcome.receipt.status === "queued" })}
    />
  );
}
