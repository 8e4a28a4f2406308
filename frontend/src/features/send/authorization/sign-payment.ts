// Turns a reviewed payment and the vault password into a signed payment: the native one-shot
// capability, the service's send authorization, then the native signing command of the kind.
// Nothing here keeps the password beyond the capability call.

import type { ApprovalEnvelope, TransferIntent } from "../../../native-bridge/native-records";
import { routeIdentity } from "../original-route-binding";
import type { AuthorizationContext, PreparedApproval, RouteRecord, SecondFactorInput, ServerAuthorization, SignedSend } from "./payment-context";

export const ORIGINAL_IDENTITY_UNAVAILABLE = "Original operation identity is unavailable.";

export interface SigningNative {
  authorizeSend: (binding: string, password: string) => Promise<string>;
  signAuthorizedTransaction: (intent: TransferIntent, binding: string, capability: string, authorization: string) => Promise<string | undefined>;
  signAuthorizedApprovedBitcoin: (envelope: ApprovalEnvelope, psbt: string, binding: string, capability: string, authorization: string) => Promise<string>;
  signAuthorizedCanonicalAuthorization: (policy: string, binding: string, capability: string, authorization: string) => Promise<string | undefined>;
}

export interface SigningDeps {
  native: SigningNative;
  /** A guarded POST with the context's session; answers the reply. */
  post: (path: string, body: Record<string, unknown>) => Promise<Record<string, unknown>>;
  /** Called as soon as the service issued its authorization (so a discard can cancel it). */
  onServerAuthorization: (record: ServerAuthorization) => void;
  /** Called once this attempt created a route (so a failure can cancel it). */
  onRouteCreated: (record: RouteRecord) => void;
  /** The text when a route could not be prepared (localized). */
  routingPrepareFailed: string;
  /** The text when the signed result is missing (localized). */
  authorisationUnavailable: string;
}

function textMember(reply: Record<string, unknown>, key: string, failure: string): string {
  const value = reply[key];
  if (typeof value !== "string" || value === "") throw new Error(failure);
  return value;
}

function readApproval(reply: Record<string, unknown>, failure: string): PreparedApproval {
  const envelope = reply.envelope as Record<string, unknown> | undefined;
  if (
    typeof reply.approvalId !== "string" ||
    typeof reply.psbt !== "string" ||
    envelope === undefined ||
    envelope === null ||
    typeof envelope.payloadBase64 !== "string" ||
    typeof envelope.signatureBase64 !== "string"
  ) {
    throw new Error(failure);
  }
  const approval: PreparedApproval = {
    approvalId: reply.approvalId,
    psbt: reply.psbt,
    envelope: { payloadBase64: envelope.payloadBase64, signatureBase64: envelope.signatureBase64 },
  };
  if (typeof reply.expiresAt === "string") approval.expiresAt = reply.expiresAt;
  return approval;
}

/** Signs one payment. `password` is handed to the native capability call and not kept. */
export async function signPayment(
  context: AuthorizationContext,
  password: string,
  factor: SecondFactorInput,
  deps: SigningDeps,
): Promise<SignedSend> {
  const binding = JSON.stringify(context.answer.binding);
  let secret = password;
  let capability: string;
  try {
    capability = await deps.native.authorizeSend(binding, secret);
  } finally {
    secret = "";
  }
  const failed = deps.authorisationUnavailable;

  if (context.kind === "bitcoinClient") {
    const reply = await deps.post("/api/bitcoin/send-authorization", {
      kind: "NONCUSTODIAL",
      approvalId: context.approval.approvalId,
      challengeId: context.answer.challengeId,
      ...factor,
    });
    const token = textMember(reply, "authorization", failed);
    deps.onServerAuthorization({ authorizationId: textMember(reply, "authorizationId", failed), challengeId: context.answer.challengeId, accessToken: context.session.accessToken });
    const signedPsbt = await deps.native.signAuthorizedApprovedBitcoin(context.approval.envelope, context.approval.psbt, binding, capability, token);
    if (typeof signedPsbt !== "string" || signedPsbt === "") throw new Error(failed);
    return { context, signedPsbt, authorization: token };
  }

  if (context.kind === "private") {
    const reply = await deps.post("/api/bitcoin/send-authorization", {
      kind: "PRIVATE",
      intent: context.intent,
      challengeId: context.answer.challengeId,
      ...factor,
    });
    const token = textMember(reply, "authorization", failed);
    deps.onServerAuthorization({ authorizationId: textMember(reply, "authorizationId", failed), challengeId: context.answer.challengeId, accessToken: context.session.accessToken });
    const signature = await deps.native.signAuthorizedTransaction(context.intent, binding, capability, token);
    if (typeof signature !== "string" || signature === "") throw new Error(failed);
    return { context, signature, authorization: token };
  }

  const routeBinding = context.binding;
  const reply = await deps.post("/api/balance-routing/authorization", {
    binding: routeBinding,
    challengeId: context.answer.challengeId,
    ...factor,
  });
  const token = textMember(reply, "authorization", failed);
  const prepareFailed = deps.routingPrepareFailed;

  const signFunding = async (id: string, tierId: unknown) => {
    const prepared = await deps.post(`/api/balance-routing/${encodeURIComponent(id)}/bridge-prepare`, {
      tierId,
      policyVersion: routeBinding.policyVersion,
      jointFundingVersion: 1,
    });
    const approval = readApproval(prepared, prepareFailed);
    const signature = await deps.native.signAuthorizedApprovedBitcoin(approval.envelope, approval.psbt, binding, capability, token);
    if (typeof signature !== "string" || signature === "") throw new Error(failed);
    return { approval, signature };
  };

  const signPolicy = async (policy: string) => {
    const signature = await deps.native.signAuthorizedCanonicalAuthorization(policy, binding, capability, token);
    if (typeof signature !== "string" || signature === "") throw new Error(failed);
    return signature;
  };

  if (context.record !== undefined && (context.bridgeResume === true || context.continuation === true)) {
    const id = routeIdentity(context.record);
    if (id === undefined) throw new Error(ORIGINAL_IDENTITY_UNAVAILABLE);
    await deps.post(`/api/balance-routing/${encodeURIComponent(id)}/reauthorize`, { authorization: token, binding: routeBinding });
    if (context.bridgeResume === true) {
      const { approval, signature } = await signFunding(id, routeBinding.tierId);
      return { context, signature, authorization: token, operation: context.record, bridgeApproval: approval };
    }
    const policy = typeof context.record.authorization === "string" ? context.record.authorization : "";
    return { context, signature: await signPolicy(policy), authorization: token, operation: context.record };
  }

  const created = await deps.post("/api/balance-routing/authorize", {
    destination: routeBinding.recipient,
    amountSats: routeBinding.amountSats,
    idempotencyKey: context.idempotencyKey,
    authorization: token,
    prepareNonce: routeBinding.prepareNonce,
    tierId: routeBinding.tierId,
    jointFundingVersion: 1,
  });
  const id = routeIdentity(created);
  if (id === undefined) throw new Error(prepareFailed);
  deps.onRouteCreated(created);
  const direction = routeBinding.routeDirection;
  if (direction === "MAINNET_TO_PRIVATE" || direction === "MIXED_TO_MAINNET") {
    const { approval, signature } = await signFunding(id, context.selectedTierId ?? routeBinding.tierId);
    return { context, signature, authorization: token, operation: created, bridgeApproval: approval };
  }
  if (typeof created.authorization !== "string" || created.authorization === "") throw new Error(prepareFailed);
  return { context, signature: await signPolicy(created.authorization), authorization: token, operation: created };
}
