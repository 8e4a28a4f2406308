// From a submitted compose form to a `TransferPreview`: the route choice, the service previews and
// every check made on their answers, the preparation of a client-signed payment, and the maximum.
// Each awaited step is followed by a revision check; a moved revision ends the step silently.

import { registerBitcoinPublicAccount } from "../../api/bitcoin-account-registration";
import type { BitcoinOperationalStatus } from "../../api/bitcoin-status";
import { txText, type Locale, type TxTextKey } from "../../i18n";
import { BITCOIN_NETWORKS, validateBitcoinDestination } from "../../lib/bitcoin-address";
import { isPrivateAddress } from "../../lib/private-address";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { getDesktopSession, type DesktopSession } from "../../session/desktop-session";
import { btcTextToSats, isSatsText } from "./amounts";
import { ApprovalPayloadError, MAINNET_SERVICE_FEE_TEXT, approvalRecipient, checkApprovalPayload, decodeApprovalPayload, type ApprovalPayload } from "./approval-payload";
import type { PreparedApproval, ReviewedRoute } from "./authorization-context";
import { clientSigningAvailable } from "./bitcoin-capability";
import type { ExternalFundingSource, TransferType } from "./compose-fingerprint";
import { isFeePolicyFresh } from "./fee-policy-age";
import { tierDisplayName, tierIdOf, tierWindowText, type OfferedTier } from "./fee-tiers";
import { reviewedPaymentKey, type ReviewedPayment, type ReviewedPaymentFields } from "./payment-ids";
import { normalizePolicyVersion } from "./policy-version";
import { verifyRouteQuote } from "./quote-verification";
import { checkFeeExemption, compareAnsweredBinding, compareBindingWithQuote } from "./route-binding-compare";
import { ROUTE_BINDING_LIFETIME_MS, routeBindingRequest } from "./route-binding-request";
import type { SendStaging } from "./send-staging";
import {
  cancelBitcoinApproval,
  prepareBitcoinApproval,
  requestRouteAuthorizationPreview,
  requestRouteQuote,
  requestTransferPreview,
  type BindingPreviewAnswer,
  type PrepareRequest,
} from "./send-service";
import { previewFromApproval, previewFromRoute, type TransferPreview } from "./transfer-preview";
import type { ReceivedFeePolicy } from "./use-fee-policy";

export const INVALID_PRIVATE_RECIPIENT = "Internal Velmorant address is not valid. Check the address and try again.";
export const INVALID_BITCOIN_RECIPIENT = "Bitcoin address is not valid for the selected network. Check the address and try again.";
export const DESTINATION_CHANGED = "Destination changed; review the current address.";
export const SUMMARY_UNAVAILABLE = "current wallet summary is unavailable";
export const SUMMARY_INVALID = "wallet summary contains an invalid private balance";
export const INVALID_EXTERNAL_ROUTE = "balance route preview returned an invalid external route";
export const AUTHORIZATION_POLICY_CHANGED = "authorization fee policy version no longer matches preview";
export const PREVIEW_TERMS_MISSING = "Authenticated private transfer preview omitted fee quote terms";
export const MAXIMUM_WITH_PRIVATE_BALANCE =
  "Maximum is unavailable while you have a Private balance. Enter an amount to use Private first and check all applicable fees.";

/** A step that ended because the inputs moved on: everything staged is discarded, nothing is shown. */
export class RevisionMovedError extends Error {
  override readonly name = "RevisionMovedError";
  constructor() {
    super(DESTINATION_CHANGED);
  }
}

/** A step that ended with a message under the recipient field (and nothing else). */
export class RecipientFieldError extends Error {
  override readonly name = "RecipientFieldError";
}

export class StepError extends Error {
  override readonly name = "StepError";
}

function txError(locale: Locale, key: TxTextKey): StepError {
  return new StepError(txText(locale, key));
}

export interface PreviewValues {
  transferType: TransferType;
  recipient: string;
  amount: string;
}

export interface PreviewDeps {
  locale: Locale;
  walletId: string;
  inDesktop: boolean;
  values: PreviewValues;
  fundingSource: ExternalFundingSource;
  maximumMode: boolean;
  feePolicy: ReceivedFeePolicy | undefined;
  tier: OfferedTier | undefined;
  staging: SendStaging;
  reviewed: ReviewedPayment;
  /** The compose revision now. */
  revision: () => number;
  /** Told each revision the step remembers, so a late failure can tell whether the inputs moved on. */
  remembered?: (revision: number) => void;
  /** Writes a cleaned recipient into the field (without counting it as a user change). */
  writeRecipient: (value: string) => void;
  /** Writes the amount of a maximum payment into the field. */
  writeAmountSats: (sats: bigint) => void;
  /** The payment guard: refuses when the wallet, its unlock or normal access changed. */
  guard: () => Promise<void>;
  /** Fetches and keeps the Bitcoin status. */
  fetchStatus: () => Promise<BitcoinOperationalStatus>;
  /** Refetches the wallet summary; undefined when it failed. */
  refetchSummary: () => Promise<{ availableSats?: unknown } | undefined>;
  now: () => number;
}

export type PreviewKind = "private" | "bitcoinClient" | "route";

export interface PreviewOutcome {
  kind: PreviewKind;
  preview: TransferPreview;
  /** The canonical recipient shown on the preview. */
  recipient: string;
}

/** A revision checker started at the current revision; `remember` moves its mark. */
function revisionMark(deps: PreviewDeps) {
  let mark = deps.revision();
  deps.remembered?.(mark);
  return {
    check() {
      if (deps.revision() !== mark) throw new RevisionMovedError();
    },
    remember() {
      mark = deps.revision();
      deps.remembered?.(mark);
    },
  };
}

function validOnAnyNetwork(address: string): boolean {
  return BITCOIN_NETWORKS.some((network) => {
    try {
      validateBitcoinDestination(address, network);
      return true;
    } catch {
      return false;
    }
  });
}

function policyVersionOf(deps: PreviewDeps): string {
  return normalizePolicyVersion(deps.feePolicy?.policy.version);
}

function tierIdFor(deps: PreviewDeps): string {
  return deps.tier === undefined ? "" : tierIdOf(deps.tier);
}

/** Compares the reviewed payment with the last one; a change drops what was staged and draws new ids. */
async function review(deps: PreviewDeps, fields: ReviewedPaymentFields, keep: "approval" | "nothing"): Promise<void> {
  if (!deps.reviewed.review(reviewedPaymentKey(fields))) return;
  if (keep === "approval") await deps.staging.discardStagedAuthorization();
  else await deps.staging.discardEverything();
  deps.staging.reviewedRoute = undefined;
}

// ---- client-signed preparation ----

export interface PrepareInputs {
  status: BitcoinOperationalStatus;
  recipient: string;
  amountSats?: bigint;
  maximum?: boolean;
}

function refusalText(locale: Locale, refusal: ApprovalPayloadError["refusal"]): string {
  switch (refusal) {
    case "unreadable":
      return txText(locale, "txUnreadableApproval");
    case "invalid":
      return txText(locale, "txInvalidApproval");
    case "identity":
      return txText(locale, "txApprovalIdentityMismatch");
    case "service-fee":
      return MAINNET_SERVICE_FEE_TEXT;
    case "transfer":
      return txText(locale, "txApprovalTransferMismatch");
  }
}

/** Registers the wallet's account, prepares an approval and checks its payload strictly. */
export async function prepareClientSigned(deps: PreviewDeps, inputs: PrepareInputs): Promise<PreparedApproval> {
  if (!clientSigningAvailable(inputs.status, deps.inDesktop)) throw txError(deps.locale, "txClientSigningUnavailable");
  const session = await getDesktopSession();
  const network = inputs.status.configuredNetwork;
  const account = await nativeWallet.publicBitcoinAccount(network);
  if (account.network !== network) throw txError(deps.locale, "txAccountNetworkMismatch");
  await registerBitcoinPublicAccount(session.accessToken, account);
  const common = { tierId: tierIdFor(deps), policyVersion: policyVersionOf(deps) };
  const request: PrepareRequest =
    inputs.maximum === true
      ? { recipient: inputs.recipient, maximum: true, ...common }
      : { recipient: inputs.recipient, amountSats: (inputs.amountSats ?? 0n).toString(), ...common };
  const approval = await prepareBitcoinApproval(session.accessToken, request);
  let payload: ApprovalPayload;
  try {
    const checkRequest = { approvalId: approval.approvalId, network, walletId: session.walletId, recipient: inputs.recipient };
    payload = checkApprovalPayload(
      decodeApprovalPayload(approval.envelope.payloadBase64),
      inputs.maximum === true ? { ...checkRequest, maximum: true } : { ...checkRequest, amountSats: inputs.amountSats ?? 0n },
    );
  } catch (error) {
    await cancelBitcoinApproval(session.accessToken, approval.approvalId);
    if (error instanceof ApprovalPayloadError) throw new StepError(refusalText(deps.locale, error.refusal));
    throw error;
  }
  const prepared: PreparedApproval = Object.freeze({ approval, payload });
  deps.staging.preparedApproval = prepared;
  deps.staging.approvalToken = session.accessToken;
  deps.staging.approvalState = {
    approvalId: approval.approvalId,
    state: "ISSUED",
    txid: null,
    expiresAt: new Date(payload.expiresAt * 1000).toISOString(),
  };
  return prepared;
}

function expiryTime(payload: ApprovalPayload, locale: Locale): string {
  return new Intl.DateTimeFormat(locale, { hour: "2-digit", minute: "2-digit" }).format(new Date(payload.expiresAt * 1000));
}

/** A prepared approval still good for this payment: unexpired, same network, same recipient output. */
export function reusableApproval(prepared: PreparedApproval | undefined, network: string, recipient: string, amountSats: bigint | undefined, now: number) {
  if (prepared === undefined) return false;
  const { payload } = prepared;
  const output = approvalRecipient(payload);
  return (
    payload.expiresAt * 1000 > now &&
    payload.network === network &&
    output.address === recipient &&
    (amountSats === undefined || BigInt(output.amountSats) === amountSats)
  );
}

function approvalReviewFields(payload: ApprovalPayload, preview: TransferPreview): ReviewedPaymentFields {
  return {
    transferType: "bitcoin",
    routeDirection: "MAINNET_TO_MAINNET",
    sourceBalance: "confirmed-mainnet",
    destinationType: payload.network,
    network: payload.network,
    recipient: approvalRecipient(payload).address,
    amountSats: preview.amountSats,
    serviceFeeSats: preview.serviceFeeSats,
    minerFeeSats: preview.minerFeeSats,
    totalSats: preview.totalDeductedSats,
    tierId: preview.selectedTierId,
    feePolicyVersion: preview.feePolicyVersion,
  };
}

async function previewClientSigned(
  deps: PreviewDeps,
  status: BitcoinOperationalStatus,
  recipient: string,
  mark: ReturnType<typeof revisionMark>,
): Promise<PreviewOutcome> {
  if (!clientSigningAvailable(status, deps.inDesktop)) throw txError(deps.locale, "txClientSigningUnavailable");
  mark.check();
  const amountSats = deps.maximumMode ? undefined : btcTextToSats(deps.values.amount);
  let prepared = deps.staging.preparedApproval;
  if (!reusableApproval(prepared, status.configuredNetwork, recipient, amountSats, deps.now())) {
    await deps.staging.discardEverything();
    prepared = await prepareClientSigned(deps, { status, recipient, ...(amountSats === undefined ? { maximum: true } : { amountSats }) });
    mark.check();
    if (deps.maximumMode) {
      deps.writeAmountSats(BigInt(approvalRecipient(prepared.payload).amountSats));
      mark.remember();
    }
  }
  const outcome = await approvalOutcome(deps, prepared!, recipient);
  mark.check();
  return outcome;
}

/** The preview of a prepared approval; the reviewed route is cleared. */
async function approvalOutcome(deps: PreviewDeps, prepared: PreparedApproval, recipient: string): Promise<PreviewOutcome> {
  const preview = previewFromApproval(prepared.payload, deps.locale, expiryTime(prepared.payload, deps.locale));
  deps.staging.reviewedRoute = undefined;
  await review(deps, approvalReviewFields(prepared.payload, preview), "approval");
  return { kind: "bitcoinClient", preview, recipient };
}

// ---- routes ----

function routeReviewFields(quote: Readonly<Record<string, unknown>>, transferType: TransferType, policyVersion: string): ReviewedPaymentFields {
  const direction = String(quote.direction);
  const fields: ReviewedPaymentFields = {
    transferType,
    routeDirection: direction,
    sourceBalance: direction === "MAINNET_TO_PRIVATE" ? "confirmed-mainnet" : "private",
    destinationType: direction === "MAINNET_TO_PRIVATE" ? "private" : String(quote.network),
    network: String(quote.network),
    recipient: String(quote.destination),
    amountSats: String(quote.amountSats),
    serviceFeeSats: String(quote.serviceFeeSats),
    minerFeeSats: String(quote.minerFeeSats),
    totalSats: String(quote.totalRequiredSats),
    tierId: String(quote.tierId),
    feePolicyVersion: policyVersion,
  };
  if (typeof quote.feeExemptionRevision === "string") fields.feeExemptionRevision = quote.feeExemptionRevision;
  if (typeof quote.feeExempt === "boolean") fields.feeExempt = quote.feeExempt;
  return fields;
}

function isoAfter(now: number, ms: number): string {
  return new Date(now + ms).toISOString();
}

/** Reviews a route: quote verified, binding requested and compared three ways, kept frozen. */
async function reviewRoute(
  deps: PreviewDeps,
  session: DesktopSession,
  quote: Readonly<Record<string, unknown>>,
  transferType: TransferType,
  mark: ReturnType<typeof revisionMark>,
): Promise<PreviewOutcome> {
  const policyVersion = normalizePolicyVersion(quote.policyVersion);
  const verdict = verifyRouteQuote(quote);
  if (!verdict.ok) throw new StepError(verdict.reason);
  await review(deps, routeReviewFields(quote, transferType, policyVersion), "nothing");
  const privatePayment = transferType === "private";
  const requested = routeBindingRequest({
    quote,
    privatePayment,
    policyVersion,
    prepareNonce: crypto.randomUUID(),
    expiresAt: isoAfter(deps.now(), ROUTE_BINDING_LIFETIME_MS),
  });
  mark.check();
  const answer: BindingPreviewAnswer = await requestRouteAuthorizationPreview(session.accessToken, requested);
  mark.check();
  if (String(answer.binding.policyVersion) !== policyVersion) throw new StepError(AUTHORIZATION_POLICY_CHANGED);
  const binding = compareAnsweredBinding(requested, answer.binding);
  compareBindingWithQuote(binding, quote);
  if (privatePayment) checkFeeExemption(binding, quote);
  const reviewedRoute: ReviewedRoute = Object.freeze({ quote: Object.freeze({ ...quote }), binding: Object.freeze({ ...binding }) });
  deps.staging.reviewedRoute = reviewedRoute;
  deps.staging.bindingAnswer = answer;
  const tier = deps.tier;
  const preview = previewFromRoute(
    quote as never,
    !privatePayment,
    { name: tier === undefined ? "" : tierDisplayName(deps.locale, tier), windowText: tier === undefined ? "" : tierWindowText(deps.locale, tier) },
    policyVersion,
    deps.locale,
  );
  mark.check();
  return { kind: "route", preview, recipient: String(quote.destination) };
}

// ---- the preview ----

/** Runs the preview of the submitted form. Throws the errors above, or service errors. */
export async function runPreview(deps: PreviewDeps): Promise<PreviewOutcome | undefined> {
  const { locale, values } = deps;
  let recipient = values.recipient.trim();
  if (values.transferType === "private") {
    if (!isPrivateAddress(recipient)) throw new RecipientFieldError(INVALID_PRIVATE_RECIPIENT);
    recipient = recipient.toLowerCase();
  } else if (!validOnAnyNetwork(recipient)) {
    throw new RecipientFieldError(INVALID_BITCOIN_RECIPIENT);
  }
  if (recipient !== values.recipient) deps.writeRecipient(recipient);
  const mark = revisionMark(deps);

  await deps.guard();
  if (deps.feePolicy === undefined || !isFeePolicyFresh(deps.feePolicy.receivedAt, deps.now())) {
    throw txError(locale, "txFeePolicyUnavailable");
  }

  if (values.transferType === "bitcoin") {
    const status = await deps.fetchStatus();
    mark.check();
    let canonical: string;
    try {
      canonical = validateBitcoinDestination(recipient, status.configuredNetwork).canonicalAddress;
    } catch {
      throw new RecipientFieldError(INVALID_BITCOIN_RECIPIENT);
    }
    if (canonical !== recipient) deps.writeRecipient(canonical);
    mark.remember();
    const session = await getDesktopSession();
    const summary = await deps.refetchSummary().catch(() => undefined);
    mark.check();
    if (summary === undefined || summary.availableSats === undefined) throw new StepError(SUMMARY_UNAVAILABLE);
    const balance = summary.availableSats;
    if (typeof balance !== "string" || !/^[0-9]+$/.test(balance)) throw new StepError(SUMMARY_INVALID);
    const clientSigning = clientSigningAvailable(status, deps.inDesktop);
    if (deps.fundingSource === "mainnet-only" && !clientSigning) throw txError(locale, "txClientSigningUnavailable");
    if (deps.fundingSource === "mainnet-only" || BigInt(balance) === 0n) {
      return previewClientSigned(deps, status, canonical, mark);
    }
    const quote = await requestRouteQuote(session.accessToken, {
      destination: canonical,
      amountSats: btcTextToSats(values.amount).toString(),
      tierId: tierIdFor(deps),
    });
    mark.check();
    if (quote.direction !== "MIXED_TO_MAINNET" && quote.direction !== "PRIVATE_TO_MAINNET") throw new StepError(INVALID_EXTERNAL_ROUTE);
    await deps.staging.discardEverything();
    if (quote.requiresRouting !== true || quote.signerAvailable !== true) throw txError(locale, "txRoutingPrepareFailed");
    return reviewRoute(deps, session, quote, "bitcoin", mark);
  }

  const session = await getDesktopSession();
  const amountSats = btcTextToSats(values.amount).toString();
  const quote = await requestRouteQuote(session.accessToken, { destination: recipient, amountSats, tierId: tierIdFor(deps) });
  mark.check();
  const quoteVersion = quote.policyVersion === undefined ? undefined : normalizePolicyVersion(quote.policyVersion);
  if (quote.requiresRouting === true) return reviewRoute(deps, session, quote, "private", mark);

  const answer = await requestTransferPreview(session.accessToken, {
    transferType: "private",
    amountSats,
    feeBps: deps.tier?.feeBps ?? 0,
    recipient,
    tierId: tierIdFor(deps),
  });
  mark.check();
  if (
    typeof answer.feeExemptionRevision !== "string" ||
    answer.feeExemptionRevision === "" ||
    typeof answer.feeExempt !== "boolean" ||
    typeof answer.feeRateGbpMinorPerBtc !== "string" ||
    answer.feeRateGbpMinorPerBtc === ""
  ) {
    throw new StepError(PREVIEW_TERMS_MISSING);
  }
  const preview = directPreview(answer, quoteVersion);
  await review(
    deps,
    {
      transferType: "private",
      routeDirection: "PRIVATE_TO_PRIVATE",
      sourceBalance: "private",
      destinationType: "private",
      network: "velmorant-test",
      recipient,
      amountSats: preview.amountSats,
      serviceFeeSats: preview.serviceFeeSats,
      minerFeeSats: preview.minerFeeSats,
      totalSats: preview.totalDeductedSats,
      tierId: preview.selectedTierId,
      feePolicyVersion: preview.feePolicyVersion,
      feeBps: preview.feeBps,
      feeExemptionRevision: preview.feeExemptionRevision,
      feeExempt: preview.feeExempt,
    },
    "nothing",
  );
  mark.check();
  return { kind: "private", preview, recipient };
}

/** The service's transfer preview as the screen keeps it; its amounts must be sats texts. */
function directPreview(answer: Record<string, unknown>, quoteVersion: string | undefined): TransferPreview {
  for (const name of ["amountSats", "serviceFeeSats", "minerFeeSats", "totalDeductedSats"]) {
    if (!isSatsText(answer[name])) throw new StepError(PREVIEW_TERMS_MISSING);
  }
  const preview = { ...answer } as unknown as TransferPreview;
  preview.transferType = "private";
  preview.feePolicyVersion = quoteVersion ?? normalizePolicyVersion(answer.feePolicyVersion);
  return preview;
}

// ---- maximum ----

/** The maximum client-signed payment to the recipient; answers the preview to show. */
export async function runMaximum(deps: PreviewDeps): Promise<PreviewOutcome> {
  const { locale } = deps;
  await deps.guard();
  const status = await deps.fetchStatus();
  if (!clientSigningAvailable(status, deps.inDesktop)) throw txError(locale, "txClientSigningUnavailable");
  const typed = deps.values.recipient.trim();
  if (typed === "") throw txError(locale, "txEnterRecipientMax");
  let recipient: string;
  try {
    recipient = validateBitcoinDestination(typed, status.configuredNetwork).canonicalAddress;
  } catch {
    throw new RecipientFieldError(INVALID_BITCOIN_RECIPIENT);
  }
  const summary = await deps.refetchSummary().catch(() => undefined);
  if (summary === undefined || typeof summary.availableSats !== "string") throw new StepError(SUMMARY_UNAVAILABLE);
  if (deps.fundingSource !== "mainnet-only" && /^[0-9]+$/.test(summary.availableSats) && BigInt(summary.availableSats) > 0n) {
    throw new StepError(MAXIMUM_WITH_PRIVATE_BALANCE);
  }
  if (deps.feePolicy === undefined || !isFeePolicyFresh(deps.feePolicy.receivedAt, deps.now())) {
    throw txError(locale, "txFeePolicyUnavailable");
  }
  await deps.staging.discardEverything();
  const prepared = await prepareClientSigned(deps, { status, recipient, maximum: true });
  const amount = approvalRecipient(prepared.payload).amountSats;
  if (!(amount > 0)) throw txError(locale, "txMaximumFailed");
  if (recipient !== deps.values.recipient) deps.writeRecipient(recipient);
  deps.writeAmountSats(BigInt(amount));
  return approvalOutcome(deps, prepared, recipient);
}
