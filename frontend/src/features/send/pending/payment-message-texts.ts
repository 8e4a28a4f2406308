// The messages of a payment that is still unresolved (its records, status checks, receipts built
// from the service's records, its submission and the checks that keep it from being sent twice),
// in every locale. The checks raise them in English; the screens show them through
// `localizedPaymentMessage`. Other locales' texts come with each locale's chunk.

import { chunkedText, defineChunkedTable } from "../../../i18n/chunked-table";

const paymentMessagesEn = {
  otherWallet: "The original payment belongs to another wallet.",
  identityChanged: "The original payment identity changed.",
  routeUnknown: "The original payment route is unknown.",
  notAccepted: "The server has not yet verified acceptance of this original payment. Check its status; do not repeat it.",
  foregroundChangedCheck: "The foreground payment changed. Check Activity.",
  foregroundChangedRetained: "The foreground payment changed. Its recovery record was retained.",
  pendingUnreadable: "Original payment identity cannot be verified. Check Activity before sending again.",
  pendingInvalid: "Original payment identity is invalid.",
  anotherPending: "Verify the original payment before creating another payment.",
  historyUnreadable: "Saved payment identities could not be read. Check Activity before sending.",
  broadcastUnreadable: "Saved Bitcoin payment identities could not be read.",
  responseIdentity: "Original payment response identity cannot be verified.",
  statusMissing: "Original payment status was not returned.",
  statusUnknown: "Original payment status is unknown. Do not send it again.",
  notFound:
    "No accepted record was found for the original payment. This alone does not prove it was never accepted. Keep this reference and check again; do not send a replacement.",
  completedIdentity: "The original payment identity does not match. No success receipt can be shown.",
  completedNotVerified: "Payment delivery is not yet verified. No success receipt can be shown.",
  completedNoAmount: "The completed payment has no recipient amount.",
  completedInvalidAmount: "The completed payment returned invalid recipient amount. Check Activity before retrying.",
  completedInvalidServiceFee: "The completed payment returned invalid service fee. Check Activity before retrying.",
  completedInvalidNetworkFee: "The completed payment returned invalid network fee. Check Activity before retrying.",
  completedInvalidDebit: "The completed payment returned invalid authorised debit. Check Activity before retrying.",
  receiptNotVerified: "Original Bitcoin receipt is not verified.",
  receiptDetailsUnavailable: "Original Bitcoin receipt details are unavailable.",
  receiptDetailsChanged: "Original Bitcoin receipt details changed.",
  receiptAmountsInvalid: "Original Bitcoin receipt amounts are invalid.",
  receiptEconomicsInvalid: "Original Bitcoin receipt economics are invalid.",
  presentationIdentity: "Original payment presentation identity differs.",
  presentationDirection: "Original payment direction differs.",
  presentationTime: "Original payment time unavailable.",
  presentationPolicy: "Original payment presentation policy differs.",
  remainsOnSend: "Original payment remains on Send.",
  foregroundChanged: "The foreground payment changed.",
  mustCheck: "The original payment must be checked before another payment can be sent. A connection failure does not mean it failed.",
  selectFromActivity: "Select the original payment from this wallet's Activity.",
  anotherNeedsVerification: "Another payment needs verification before opening this original.",
  unableToVerify: "Unable to verify the original payment.",
  originalOtherWallet: "Original payment belongs to another wallet.",
  checkFailed: "Unable to verify the original payment. Authenticate the wallet again, then check this same operation.",
  retrying: "Original operation checked. Retrying the exact same signed operation and identity; no new payment will be created.",
  activeWalletChanged: "The active wallet changed.",
  routeStillPending: "Another original payment still needs verification.",
  cancellationUnconfirmed: "The server has not confirmed cancellation of the original payment.",
  presentationChanged: "The original payment presentation changed.",
  existingPending: "An existing payment is pending. Check or resume that original payment before sending again.",
  routeCheckFailed: "Unable to check the original payment.",
  walletAuthorizationChanged: "Wallet authorization changed.",
  lockInvalidated: "Wallet lock invalidated this transfer.",
  identityUnavailable: "Original payment identity is unavailable.",
  submitting: "Submitting the original payment. Do not send it again.",
  unverifiedAfterWrite:
    "Unable to verify the original payment. It may already have been accepted. Select Check original payment before retrying; do not create another payment.",
  preparationNotClosed: "The original preparation could not yet be closed. Check that operation before sending again.",
  normalPaymentsUnavailable: "Normal payments are unavailable. Verify the current wallet's server-approved access again.",
  paymentGuard: "Wallet access changed. Review the payment again.",
  originalOperationUnavailable: "Original operation identity is unavailable.",
} as const;

export type PaymentMessageKey = keyof typeof paymentMessagesEn;

export const paymentMessageTable = defineChunkedTable("paymentMessages", "payment messages", paymentMessagesEn);

const KEY_OF_ENGLISH: ReadonlyMap<string, PaymentMessageKey> = new Map(
  (Object.entries(paymentMessagesEn) as Array<[PaymentMessageKey, string]>).map(([key, text]) => [text, key]),
);

/** One message in the locale. */
export function paymentMessageText(locale: string, key: PaymentMessageKey): string {
  return chunkedText(paymentMessageTable, locale, key);
}

/** A message the payment checks raised, in the locale; any other text is returned as it is. */
export function localizedPaymentMessage(locale: string, message: string): string {
  const key = KEY_OF_ENGLISH.get(message);
  return key === undefined ? message : paymentMessageText(locale, key);
}
