// The send screen's own texts (funds check line, funds notice, funding source, the recipient's
// address messages). Other locales' texts come with each locale's chunk; until it has loaded,
// English.

import { fillPlaceholders } from "../../i18n";
import { chunkedText, defineChunkedTable } from "../../i18n/chunked-table";

const sendEn = {
  fundsChecking: "Checking spendable funds and live fees…",
  fundsRetry: "Retry funds and fees check",
  fundsReady: "Current funds check passed. Total quoted debit: {total} sats including fees. Rechecked before authorisation.",
  fundsClientCheck: "The next step checks spendable Bitcoin UTXOs and all fees before enabling authorisation.",
  fundsCheckSubmit: "Check spendable Bitcoin and fees",
  fundsNoVerifiedOutputs:
    "No verified spendable Bitcoin outputs are available. Wait for pending transactions to confirm, then retry the funds check.",
  noticeTitle: "Insufficient available funds",
  noticeNoneDescription: "No verified Bitcoin outputs were available for this payment.",
  noticeInsufficientDescription: "The available funds do not cover this payment and its fees.",
  noticeRequested: "Requested amount",
  noticeAvailable: "Spendable funds at last check",
  noticeAvailableUnknown: "Exact amount not verified",
  noticeAdvice: "Reduce the amount, add funds, or wait for pending funds to confirm. Earlier payment reservations remain protected.",
  noticeOk: "OK",
  noticeDetails: "View funds details",
  fundingSource: "Bitcoin funding source",
  fundingPrivateFirst: "Private first (default)",
  fundingPrivateFirstDescription:
    "Use eligible Velmorant Private funds first, then Mainnet if required. Private reserve backing must be ready.",
  fundingMainnetOnly: "Mainnet only",
  fundingMainnetOnlyDescription:
    "Spend only confirmed, independently available Bitcoin outputs you control. Private funds and earlier payment reservations remain untouched; network miner fee applies.",
  invalidPrivateRecipient: "Internal Velmorant address is not valid. Check the address and try again.",
  invalidBitcoinRecipient: "Bitcoin address is not valid for the selected network. Check the address and try again.",
} as const;

export type SendTextKey = keyof typeof sendEn;

export const sendTable = defineChunkedTable("send", "send", sendEn);

export function sendText(locale: string, key: SendTextKey, parameters?: Readonly<Record<string, string | number>>): string {
  return fillPlaceholders(chunkedText(sendTable, locale, key), parameters);
}
