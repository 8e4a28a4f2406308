// What the send screen has staged between preview and submission, and the two ways to discard it.
// Cancellations at the service are best effort: their failures are ignored.

import type { AuthorizationContext, PreparedApproval, ReviewedRoute } from "./authorization-context";
import { cancelBitcoinApproval, cancelSendAuthorization, type BindingPreviewAnswer } from "./send-service";

/** The service's record of an issued send authorization (kept by the signing step). */
export interface ServerAuthorizationRecord {
  authorizationId?: string;
  challengeId?: string;
  token?: string;
}

export interface ApprovalState {
  approvalId: string;
  state: string;
  txid: string | null;
  expiresAt: string;
}

export class SendStaging {
  preparedApproval: PreparedApproval | undefined;
  /** The bearer token the prepared approval was issued under, for its cancellation. */
  approvalToken: string | undefined;
  approvalState: ApprovalState | undefined;
  bindingAnswer: BindingPreviewAnswer | undefined;
  context: AuthorizationContext | undefined;
  reviewedRoute: ReviewedRoute | undefined;
  authorizationRecord: ServerAuthorizationRecord | undefined;
  signedResult: unknown;
  signingGeneration = 0;

  /** Drops the staged authorization and cancels it at the service. */
  discardStagedAuthorization(): Promise<void> {
    const cancel = this.takeAuthorization();
    return cancel ?? Promise.resolve();
  }

  /** Drops everything staged, cancelling the authorization and the prepared approval at the service. */
  async discardEverything(): Promise<void> {
    const cancelAuthorization = this.takeAuthorization();
    const approval = this.preparedApproval;
    const approvalToken = this.approvalToken;
    this.preparedApproval = undefined;
    this.approvalToken = undefined;
    this.approvalState = undefined;
    this.reviewedRoute = undefined;
    const cancelApproval =
      approval !== undefined && approvalToken !== undefined ? cancelBitcoinApproval(approvalToken, approval.approval.approvalId) : undefined;
    await Promise.all([cancelAuthorization, cancelApproval]);
  }

  /** Forgets everything staged without cancelling it: it now belongs to a submitted payment. */
  forgetSubmitted(): void {
    this.preparedApproval = undefined;
    this.approvalToken = undefined;
    this.approvalState = undefined;
    this.reviewedRoute = undefined;
    this.authorizationRecord = undefined;
    this.bindingAnswer = undefined;
    this.context = undefined;
    this.signedResult = undefined;
    this.signingGeneration += 1;
  }

  private takeAuthorization(): Promise<void> | undefined {
    const record = this.authorizationRecord;
    const answer = this.bindingAnswer;
    const context = this.context;
    this.authorizationRecord = undefined;
    this.bindingAnswer = undefined;
    this.context = undefined;
    this.signedResult = undefined;
    this.signingGeneration += 1;
    const id = record?.authorizationId ?? answer?.challengeId;
    const token = record?.token ?? context?.session.accessToken;
    return id !== undefined && token !== undefined ? cancelSendAuthorization(token, id) : undefined;
  }
}
