// The message a failed funds and fees check (or preview) shows, first rule that applies, in the
// reader's language.

import { ApiRuntimeError } from "../../api/api-runtime";
import { DEFAULT_LOCALE } from "../../i18n";
import { FUNDS_CHECK_CODE_KEYS } from "./funds-check-codes";
import { fundsCheckText, type FundsCheckTextKey } from "./funds-check-texts";
import { sendText } from "./send-texts";

// The reasons the service names, in the order they are reported, with the text of each.
const READINESS_REASONS: ReadonlyArray<readonly [reason: string, key: FundsCheckTextKey]> = [
  ["the Bitcoin signing service is unavailable", "reasonSigning"],
  ["the Bitcoin node is not synchronized", "reasonNodeBehind"],
  ["the Bitcoin node is unavailable", "reasonNode"],
  ["the Bitcoin preparation wallet is unavailable", "reasonPreparationWallet"],
  ["the Bitcoin fee estimate is unavailable", "reasonFeeEstimate"],
  ["Bitcoin backing needs reconciliation", "reasonReconciliation"],
  ["a security check is blocking withdrawals", "reasonSecurityCheck"],
  ["Bitcoin withdrawals are paused", "reasonPaused"],
];

const RESERVE_MESSAGES: Readonly<Record<string, FundsCheckTextKey>> = {
  "Reserve backing cannot produce a relayable withdrawal": "reserveUnavailable",
  "Reserve fee rate exceeds signer policy": "feeAboveLimit",
  "Reserve fee quote did not converge": "feeNotConverged",
};

const ADDRESS_MINIMUM = /Minimum for this address: ([1-9][0-9]{0,5}) sats\./;

export function fundsCheckErrorText(error: unknown, locale: string = DEFAULT_LOCALE): string {
  const text = (key: FundsCheckTextKey, parameters?: Readonly<Record<string, string | number>>) => fundsCheckText(locale, key, parameters);
  if (!(error instanceof ApiRuntimeError)) return text("checkIncomplete");
  if (error.kind === "API_UNREACHABLE") return text("unreachable");
  if (error.kind === "UNEXPECTED_CONTENT_TYPE") return text("unexpectedResponse");
  const { code, message } = error;
  if (code === "SEND_READINESS_UNAVAILABLE") {
    const lower = message.toLowerCase();
    const reasons = READINESS_REASONS.filter(([reason]) => lower.includes(reason.toLowerCase())).map(([, key]) => text(key));
    return reasons.length > 0 ? text("notReady", { reasons: reasons.join("; ") }) : text("readinessUnverified");
  }
  if (code === "SEND_AMOUNT_TOO_SMALL") {
    const minimum = ADDRESS_MINIMUM.exec(message)?.[1];
    return minimum !== undefined ? text("belowAddressMinimum", { minimum }) : text("belowMinimum");
  }
  if (code !== undefined && Object.hasOwn(FUNDS_CHECK_CODE_KEYS, code)) {
    const key = FUNDS_CHECK_CODE_KEYS[code]!;
    return "funds" in key ? text(key.funds) : sendText(locale, key.send);
  }
  if (Object.hasOwn(RESERVE_MESSAGES, message)) return text(RESERVE_MESSAGES[message]!);
  const status = error.details.status;
  if (status === 401) return text("authenticateAgain");
  if (status === 403) return text("notPermitted");
  if (status === 423) return text("walletFrozen");
  return typeof status === "number" && Number.isInteger(status) && status >= 100 && status <= 599
    ? text("serverUnverifiedStatus", { status })
    : text("serverUnverified");
}

/** The message of a failed live check: the no-UTXO text for that service answer, else the rules above. */
export function fundsCheckFailureMessage(error: unknown, locale: string): string {
  if (error instanceof ApiRuntimeError && error.message.toLowerCase().includes("no verified utxos are available")) {
    return sendText(locale, "fundsNoVerifiedOutputs");
  }
  return fundsCheckErrorText(error, locale);
}
