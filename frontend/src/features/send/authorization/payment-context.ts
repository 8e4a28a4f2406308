// What a reviewed payment carries into authorization, and the signed result that leaves it.

import type { ApprovalEnvelope, TransferIntent } from "../../../native-bridge/native-records";
import type { DesktopSession } from "../../../session/desktop-session";

/** The service's answer to a send-authorization preview. */
export interface BindingAnswer {
  challengeId: string;
  binding: Readonly<Record<string, unknown>>;
  bindingHash: string;
}

export interface PreparedApproval {
  approvalId: string;
  envelope: ApprovalEnvelope;
  psbt: string;
  expiresAt?: string;
}

export type RouteRecord = Readonly<Record<string, unknown>>;

export type AuthorizationContext =
  | { kind: "private"; session: DesktopSession; intent: TransferIntent; answer: BindingAnswer }
  | { kind: "bitcoinClient"; session: DesktopSession; approval: PreparedApproval; answer: BindingAnswer }
  | {
      kind: "balanceRoute";
      session: DesktopSession;
      /** The route binding as compared with the service's answer. */
      binding: Readonly<Record<string, unknown>>;
      answer: BindingAnswer;
      /** An original route being resumed or continued. */
      record?: RouteRecord;
      continuation?: boolean;
      bridgeResume?: boolean;
      /** New routes: the review's ids and the form's tier. */
      idempotencyKey?: string;
      selectedTierId?: string;
    };

export interface ServerAuthorization {
  authorizationId: string;
  challengeId: string;
  accessToken: string;
}

export type SignedSend =
  | { context: Extract<AuthorizationContext, { kind: "private" }>; signature: string; authorization: string }
  | { context: Extract<AuthorizationContext, { kind: "bitcoinClient" }>; signedPsbt: string; authorization: string }
  | {
      context: Extract<AuthorizationContext, { kind: "balanceRoute" }>;
      signature: string;
      authorization: string;
      operation: RouteRecord;
      bridgeApproval?: PreparedApproval;
    };

export interface SecondFactorInput {
  totpCode?: string;
  backupCode?: string;
}

/** The factor members of a request: only what was typed. */
export function factorMembers(totpCode: string, backupCode: string): SecondFactorInput {
  const factor: SecondFactorInput = {};
  if (totpCode !== "") factor.totpCode = totpCode;
  if (backupCode !== "") factor.backupCode = backupCode;
  return factor;
}
