// What the authorization step receives when "Authorise & Sign Transfer" has passed its binding
// preview: the kind of send, the session it was staged with and what the native side will sign.

import type { DesktopSession } from "../../session/desktop-session";
import type { ApprovalPayload } from "./approval-payload";
import type { PaymentIds } from "./payment-ids";
import type { BindingPreviewAnswer, PreparedApprovalAnswer } from "./send-service";
import type { TransferPreview } from "./transfer-preview";

/** The private transfer's intent as the page builds it; the bridge turns it into the native record. */
export interface TransactionIntent {
  protocolVersion: 1;
  network: "velmorant-test";
  senderWalletId: string;
  recipient: string;
  amountSats: string;
  feeBps: number;
  tierId: string;
  completionDelaySeconds: number;
  timingText: string;
  internalFeeEnabled: boolean;
  serviceFeeSats: string;
  feeRateGbpMinorPerBtc: string;
  /** The fee-exemption pair: both present or both absent, as the preview gave them. */
  feeExemptionRevision?: string;
  feeExempt?: boolean;
  feePolicyVersion: string;
  paymentIntentId: string;
  nonce: string;
  issuedAt: string;
  expiresAt: string;
}

export interface PreparedApproval {
  approval: PreparedApprovalAnswer;
  payload: ApprovalPayload;
}

/** The route under review: the verified quote and the compared binding, both frozen. */
export interface ReviewedRoute {
  quote: Readonly<Record<string, unknown>>;
  binding: Readonly<Record<string, unknown>>;
}

export type AuthorizationContext =
  | { kind: "private"; session: DesktopSession; intent: TransactionIntent }
  | { kind: "bitcoinClient"; session: DesktopSession; approval: PreparedApprovalAnswer }
  | {
      kind: "balanceRoute";
      session: DesktopSession;
      binding: Readonly<Record<string, unknown>>;
      answer: BindingPreviewAnswer;
      /** Resumed original routes only. */
      operation?: Readonly<Record<string, unknown>>;
      continuation?: boolean;
      bridgeResume?: boolean;
    };

/** Everything the signing step needs, handed over when the dialog opens. */
export interface AuthorizationHandoff {
  context: AuthorizationContext;
  /** The latest binding preview answer (the binding the service will sign). */
  bindingAnswer: BindingPreviewAnswer;
  preview: TransferPreview;
  paymentIds: PaymentIds;
  /** The prepared approval of a client-signed payment. */
  preparedApproval?: PreparedApproval;
  /** The reviewed route of a balance-route payment. */
  reviewedRoute?: ReviewedRoute;
}
