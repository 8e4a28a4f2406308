// The texts of a funds and fees check that did not pass: the service's codes, the failures the
// page names itself, the readiness reasons the service reports, and why a quote was refused. Other locales' texts come with
// each locale's chunk; until it has loaded, English.

import { fillPlaceholders } from "../../i18n";
import { chunkedText, defineChunkedTable } from "../../i18n/chunked-table";

const fundsCheckEn = {
  insufficientFunds: "Insufficient spendable funds to cover this payment and all applicable fees. Reduce the amount or add funds before sending.",
  networkFeeChanged: "The Bitcoin network fee changed. Retry the funds and fees check before authorizing.",
  networkChanged: "The Bitcoin network changed. Retry the funds and fees check.",
  quoteChanged: "The payment amount, route or fee changed. Retry the funds and fees check.",
  reserveUnavailable: "Bitcoin backing cannot currently prepare this amount and its change. Retry later or contact support.",
  descriptorUnavailable: "Bitcoin preparation is not configured. Contact support before sending.",
  changeUnavailable: "Bitcoin change preparation is unavailable. Retry later or contact support.",
  preparationUnavailable: "The unsigned Bitcoin transaction could not be checked. Retry later or contact support.",
  preparationBusy: "Bitcoin preparation is busy. Retry the funds and fees check.",
  fundsUnavailable: "The Private account is busy or unavailable. Retry the funds and fees check.",
  validationUnavailable: "The Bitcoin destination could not be verified. Check the address and retry.",
  deviceUnavailable: "The registered device could not be verified. Authenticate this wallet again before checking funds and fees.",
  authenticateAgain: "Authenticate this wallet again before checking funds and fees.",
  authenticatorRequired: "Authenticator verification is required. Authenticate this wallet again before checking funds and fees.",
  walletFrozen: "This wallet is frozen. Contact support before sending.",
  walletUnavailable: "This wallet is unavailable for sending. Authenticate again or contact support.",
  regionBlocked: "This software does not work in this region.",
  regionUnavailable: "Velmorant is not available in your region.",
  regionUnverified: "Your region could not be verified. Retry later.",
  destinationUnverified: "The Bitcoin destination could not be verified. Retry later.",
  recipientUnverified: "The Velmorant recipient could not be verified. Retry later.",
  checkIncomplete: "The funds and fees check could not be completed. Retry the check or authenticate this wallet again.",
  unreachable: "Velmorant could not connect securely to check funds and fees. Check your connection and retry.",
  unexpectedResponse: "The server returned an unexpected response. Retry the funds and fees check or contact support.",
  notReady: "Cannot prepare this Bitcoin send: {reasons}. Retry later or contact support.",
  readinessUnverified: "Bitcoin withdrawal readiness could not be verified. Retry later or contact support.",
  belowAddressMinimum: "The recipient amount is below this address's Bitcoin minimum of {minimum} sats. Increase the amount and allow for fees.",
  belowMinimum: "The recipient amount is below this address's Bitcoin minimum. Increase the amount and allow for fees.",
  feeAboveLimit: "The Bitcoin network fee exceeds the current withdrawal limit. Retry when fees are lower.",
  feeNotConverged: "A reliable Bitcoin withdrawal fee could not be calculated. Retry later or contact support.",
  notPermitted: "The server has not permitted this funds and fees check. Authenticate again or contact support.",
  serverUnverifiedStatus: "The server could not verify spendable funds and fees (HTTP {status}). Retry the check or contact support.",
  serverUnverified: "The server could not verify spendable funds and fees. Retry the check or contact support.",
  reasonSigning: "the Bitcoin signing service is unavailable",
  reasonNodeBehind: "the Bitcoin node is not synchronized",
  reasonNode: "the Bitcoin node is unavailable",
  reasonPreparationWallet: "the Bitcoin preparation wallet is unavailable",
  reasonFeeEstimate: "the Bitcoin fee estimate is unavailable",
  reasonReconciliation: "Bitcoin backing needs reconciliation",
  reasonSecurityCheck: "a security check is blocking withdrawals",
  reasonPaused: "Bitcoin withdrawals are paused",
  quoteAmounts: "The quoted amounts could not be verified.",
  quoteInsufficient: "The server cannot confirm enough spendable Bitcoin and fees.",
  quotePrivateBalance: "Not enough spendable Velmorant Private balance.",
  quoteSigner: "The Bitcoin signing service is unavailable.",
  quotePrivateFeeTerms: "The Private-funded fee terms could not be verified. Update the server and request a fresh quote.",
  quoteServiceFee: "The service fee does not match the Private-funded amount. Request a fresh quote.",
  quoteDebit: "The quoted debit does not match the amount and fees.",
  quoteSplitTerms: "The Private-funded fee terms or balance split could not be verified. Request a fresh quote.",
  quoteFundingMinimum: "The Bitcoin funding output is below the network minimum.",
  quoteCombinedCover: "Confirmed Mainnet and available Private funds cannot cover this payment and all fees.",
  quoteMainnetCover: "Mainnet funds cannot cover the amount and all fees.",
  quoteCombinedQuote: "Request a fresh combined-funding quote from the updated server.",
  quoteBridgeCover: "Confirmed spendable mainnet funds cannot cover bridge funding and fees.",
  quoteRecipientMinimum: "The Bitcoin recipient output is below the network minimum.",
  quoteWithdrawalCover: "Private funds cannot cover the transfer and network fee.",
  quoteUnavailable: "An authoritative spendable-balance quote is unavailable.",
} as const;

export type FundsCheckTextKey = keyof typeof fundsCheckEn;

export const fundsCheckTable = defineChunkedTable("fundsCheck", "funds check", fundsCheckEn);

export function fundsCheckText(locale: string, key: FundsCheckTextKey, parameters?: Readonly<Record<string, string | number>>): string {
  return fillPlaceholders(chunkedText(fundsCheckTable, locale, key), parameters);
}

const KEY_OF_ENGLISH: ReadonlyMap<string, FundsCheckTextKey> = new Map(
  (Object.entries(fundsCheckEn) as Array<[FundsCheckTextKey, string]>).map(([key, text]) => [text, key]),
);

/** A funds-check text the checks raise in English (a quote's verification reason), in the locale; any other text as it is. */
export function localizedFundsMessage(locale: string, message: string): string {
  const key = KEY_OF_ENGLISH.get(message);
  return key === undefined ? message : fundsCheckText(locale, key);
}
