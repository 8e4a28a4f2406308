// The receipt screen's own texts, one row per locale (separate from the general table, whose
// texts for some of the same keys differ), and the word each language uses for Bitcoin.

import { textDirection, type Locale } from "../../../i18n";
import { chunkedRow, defineChunkedTable, matchLocale } from "../../../i18n/chunked-table";

const receiptEn = {
  txTransferReceipt: "Transfer receipt",
  txBitcoinSent: "Bitcoin sent",
  txBitcoinTransactionSent: "Bitcoin transaction sent",
  txBitcoinWithdrawalSent: "Bitcoin withdrawal sent",
  txPrivateTransferSent: "Private transfer sent",
  successful: "Transfer successful",
  txStatusCompleted: "Completed",
  txStatusAwaitingBitcoinConfirmation: "Awaiting Bitcoin confirmation",
  txProcessingPrivately: "Processing privately",
  txCopied: "Copied",
  txBroadcastSuccessfully: "Your Bitcoin transaction has been broadcast successfully.",
  txWaitingPrivateCredit: "Waiting for Private balance credit.",
  txPrivateCreditCompleted: "Private balance credited.",
  txPrivateTransferDescription: "Your Private transfer has been submitted.",
  txRecipient: "Recipient",
  txTransferType: "Transfer type",
  txPrivateAmount: "Private amount",
  txRecipientAmount: "Recipient amount",
  txServiceFee: "Velmorant service fee",
  txBitcoinNetworkFee: "Bitcoin network fee",
  reportedFee: "Bitcoin network fee (reported)",
  privateContribution: "Private contribution",
  mainnetContribution: "Mainnet contribution",
  maxDebit: "Maximum authorised debit",
  networkFeeLimit: "Bitcoin network fee limit",
  txTotalDebit: "Total debit",
  txRouteReference: "Route reference",
  txTransactionReference: "Transaction reference",
  txBitcoinTransactionId: "Bitcoin transaction ID",
  txCopy: "Copy",
  txViewActivity: "View Activity",
  anotherPayment: "Send another payment",
  loadingTitle: "Loading payment details",
  loadingDescription: "Please wait while we retrieve the latest payment status and transfer details.",
  loadingWarning: "Do not submit the same payment again while this check is in progress.",
} as const;

export type ReceiptTextKey = keyof typeof receiptEn;
export type ReceiptTexts = Readonly<Record<ReceiptTextKey, string>>;

export const receiptTable = defineChunkedTable("receipt", "receipt", receiptEn);

export function receiptTexts(locale: string): ReceiptTexts {
  return chunkedRow(receiptTable, locale);
}

const BITCOIN_WORDS: Readonly<Record<string, string>> = {
  ar: "بيتكوين",
  fa: "بیت‌کوین",
  hi: "बिटकॉइन",
  ja: "ビットコイン",
  ko: "비트코인",
  ru: "Биткоин",
  zh: "比特币",
};

export const PRIVATE_WORD = "Velmorant Private";

export function bitcoinWord(locale: string): string {
  return BITCOIN_WORDS[locale.toLowerCase().split("-")[0] ?? ""] ?? "Bitcoin";
}

/** A route as where its money comes from and where it goes: "P + B → B" is sources [P, B], target B. */
export interface RouteSides {
  readonly sources: readonly string[];
  readonly target: string;
}

/** B → P, P + B → B, P → B, B → B, else P → P, by direction. */
export function receiptRouteSides(direction: string, locale: string): RouteSides {
  const b = bitcoinWord(locale);
  const p = PRIVATE_WORD;
  if (direction === "MAINNET_TO_PRIVATE") return { sources: [b], target: p };
  if (direction === "MIXED_TO_MAINNET") return { sources: [p, b], target: b };
  if (direction === "PRIVATE_TO_MAINNET") return { sources: [p], target: b };
  if (direction === "MAINNET_TO_MAINNET") return { sources: [b], target: b };
  return { sources: [p], target: p };
}

/**
 * The arrow from the sources to the target as the locale reads: a right-to-left line starts at the
 * right, so its sources stand right of the target and the arrow points left.
 */
export function routeArrow(locale: string): string {
  return textDirection(matchLocale(locale) as Locale) === "rtl" ? "\u2190" : "\u2192";
}

/** The route as one plain text, sources first, with the locale's arrow. */
export function routeText(sides: RouteSides, locale: string): string {
  return `${sides.sources.join(" + ")} ${routeArrow(locale)} ${sides.target}`;
}

/** "B → P", "P + B → B" and so on, by direction; "B ← P" in a right-to-left locale. */
export function receiptRouteText(direction: string, locale: string): string {
  return routeText(receiptRouteSides(direction, locale), locale);
}
