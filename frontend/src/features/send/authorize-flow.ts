// "Authorise & Sign Transfer": the binding preview made before the authorization dialog opens,
// compared exactly with what the preview showed. Any difference stops before anything is signed.

import type { BitcoinOperationalStatus } from "../../api/bitcoin-status";
import { txText, type Locale } from "../../i18n";
import { getDesktopSession } from "../../session/desktop-session";
import { btcTextToSats } from "./amounts";
import { approvalRecipient } from "./approval-payload";
import type { AuthorizationHandoff, TransactionIntent } from "./authorization-context";
import { clientSigningAvailable } from "./bitcoin-capability";
import type { PaymentIds } from "./payment-ids";
import { normalizePolicyVersion } from "./policy-version";
import { privateBindingMatches } from "./private-binding-compare";
import { checkFeeExemption, compareAnsweredBinding, compareBindingWithQuote } from "./route-binding-compare";
import type { SendStaging } from "./send-staging";
import { cancelSendAuthorization, requestSendAuthorizationPreview } from "./send-service";
import type { TransferPreview } from "./transfer-preview";
import { AUTHORIZATION_POLICY_CHANGED, StepError } from "./preview-flow";

export const ROUTE_POLICY_CHANGED = "route binding fee policy version no longer matches preview";
export const INTENT_LIFETIME_MS = 900_000;

export interface AuthorizeDeps {
  locale: Locale;
  inDesktop: boolean;
  preview: TransferPreview;
  /** The form as it stands. */
  form: { transferType: "private" | "bitcoin"; recipient: string; amount: string };
  status: BitcoinOperationalStatus | undefined;
  staging: SendStaging;
  paymentIds: PaymentIds;
  guard: () => Promise<void>;
  now: () => number;
  /** The intent of the same payment staged before (another try in the dialog keeps it). */
  intent?: TransactionIntent;
}

/** True when a text holds a control character (U+0000-U+001F, U+007F). */
const hasControlCharacter = (text: string): boolean => /[\u0000-\u001f\u007f]/.test(text);

/**
 * The private transfer's intent from the previewed figures and the payment's ids, exactly as the
 * native side reads it: the fee-exemption pair only when the preview carries both halves. Answers
 * undefined for figures no intent may hold (half a pair, or a control character in a text, which
 * would let the signed lines name another intent), so nothing is sent or signed for them.
 */
export function buildTransactionIntent(
  walletId: string,
  recipient: string,
  amountSats: string,
  preview: TransferPreview,
  ids: PaymentIds,
  now: number,
): TransactionIntent | undefined {
  const hasRevision = preview.feeExemptionRevision !== undefined;
  if (hasRevision !== (preview.feeExempt !== undefined)) return undefined;
  const intent: TransactionIntent = {
    protocolVersion: 1,
    network: "velmorant-test",
    senderWalletId: walletId,
    recipient,
    amountSats,
    feeBps: preview.feeBps,
    tierId: preview.selectedTierId,
    completionDelaySeconds: preview.completionDelaySeconds,
    timingText: preview.timingText,
    internalFeeEnabled: preview.internalFeeEnabled,
    serviceFeeSats: preview.serviceFeeSats,
    feeRateGbpMinorPerBtc: preview.feeRateGbpMinorPerBtc,
    ...(hasRevision ? { feeExemptionRevision: preview.feeExemptionRevision, feeExempt: preview.feeExempt } : {}),
    feePolicyVersion: preview.feePolicyVersion,
    paymentIntentId: ids.paymentIntentId,
    nonce: ids.nonce,
    issuedAt: new Date(now).toISOString(),
    expiresAt: new Date(now + INTENT_LIFETIME_MS).toISOString(),
  };
  const texts = Object.values(intent).filter((value): value is string => typeof value === "string");
  return texts.some(hasControlCharacter) ? undefined : intent;
}

/** Runs the binding preview for the reviewed payment; answers what the dialog receives. */
export async function runAuthorization(deps: AuthorizeDeps): Promise<AuthorizationHandoff> {
  const { locale, staging, preview } = deps;
  await deps.guard();
  await staging.discardStagedAuthorization();
  const session = await getDesktopSession();
  const reviewedRoute = staging.reviewedRoute;

  if (reviewedRoute !== undefined || preview.selectedTierId === "balance-routing") {
    if (reviewedRoute === undefined) throw new StepError(txText(locale, "txAuthorisationExpired"));
    const policyVersion = normalizePolicyVersion(preview.feePolicyVersion);
    if (String(reviewedRoute.binding.policyVersion) !== policyVersion) throw new StepError(ROUTE_POLICY_CHANGED);
    const binding = { ...reviewedRoute.binding, policyVersion };
    const answer = await requestSendAuthorizationPreview(session.accessToken, { kind: "BALANCE_ROUTE", binding, feePolicyVersion: policyVersion });
    staging.bindingAnswer = answer;
    staging.context = { kind: "balanceRoute", session, binding: answer.binding, answer };
    const compared = compareAnsweredBinding(binding, answer.binding);
    compareBindingWithQuote(compared, reviewedRoute.quote);
    checkFeeExemption(compared, reviewedRoute.quote);
    if (String(answer.binding.policyVersion) !== policyVersion) throw new StepError(AUTHORIZATION_POLICY_CHANGED);
    const frozen = Object.freeze({ ...compared });
    staging.reviewedRoute = Object.freeze({ quote: reviewedRoute.quote, binding: frozen });
    staging.context = { kind: "balanceRoute", session, binding: frozen, answer };
    return { context: staging.context, bindingAnswer: answer, preview, paymentIds: deps.paymentIds, reviewedRoute: staging.reviewedRoute };
  }

  if (deps.form.transferType === "bitcoin") {
    const prepared = staging.preparedApproval;
    if (prepared === undefined || !clientSigningAvailable(deps.status, deps.inDesktop)) {
      throw new StepError(txText(locale, "txClientSigningUnavailable"));
    }
    if (prepared.payload.expiresAt * 1000 <= deps.now()) throw new StepError(txText(locale, "txApprovalExpired"));
    const output = approvalRecipient(prepared.payload);
    let formSats: bigint | undefined;
    try {
      formSats = btcTextToSats(deps.form.amount);
    } catch {
      formSats = undefined;
    }
    if (output.address !== deps.form.recipient.trim() || formSats !== BigInt(output.amountSats)) {
      await staging.discardEverything();
      throw new StepError(txText(locale, "txApprovalNoLongerMatches"));
    }
    staging.context = { kind: "bitcoinClient", session, approval: prepared.approval };
    const answer = await requestSendAuthorizationPreview(session.accessToken, {
      kind: "NONCUSTODIAL",
      approvalId: prepared.approval.approvalId,
      feePolicyVersion: normalizePolicyVersion(prepared.payload.policyVersion),
    });
    staging.bindingAnswer = answer;
    return { context: staging.context, bindingAnswer: answer, preview, paymentIds: deps.paymentIds, preparedApproval: prepared };
  }

  const intent =
    deps.intent ?? buildTransactionIntent(session.walletId, deps.form.recipient.trim(), btcTextToSats(deps.form.amount).toString(), preview, deps.paymentIds, deps.now());
  if (intent === undefined) throw new StepError(txText(locale, "txPrepareFailed"));
  staging.context = { kind: "private", session, intent };
  const answer = await requestSendAuthorizationPreview(session.accessToken, {
    kind: "PRIVATE",
    intent,
    feePolicyVersion: preview.feePolicyVersion,
  });
  staging.bindingAnswer = answer;
  if (!privateBindingMatches(answer.binding, preview, intent)) {
    await cancelSendAuthorization(session.accessToken, answer.challengeId);
    staging.bindingAnswer = undefined;
    throw new StepError(txText(locale, "txApprovalNoLongerMatches"));
  }
  return { context: staging.context, bindingAnswer: answer, preview, paymentIds: deps.paymentIds };
}
