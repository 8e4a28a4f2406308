// The message a failed funds and fees check (or preview) shows, first rule that applies.

import { ApiRuntimeError } from "../../api/api-runtime";
import { FUNDS_CHECK_CODE_TEXT } from "./funds-check-codes";
import { sendText } from "./send-texts";

const READINESS_REASONS = [
  "the Bitcoin signing service is unavailable",
  "the Bitcoin node is not synchronized",
  "the Bitcoin node is unavailable",
  "the Bitcoin preparation wallet is unavailable",
  "the Bitcoin fee estimate is unavailable",
  "Bitcoin backing needs reconciliation",
  "a security check is blocking withdrawals",
  "Bitcoin withdrawals are paused",
] as const;

const RESERVE_MESSAGES: Readonly<Record<string, string>> = {
  "Reserve backing cannot produce a relayable withdrawal": FUNDS_CHECK_CODE_TEXT.SEND_RESERVE_UNAVAILABLE!,
  "Reserve fee rate exceeds signer policy": "The Bitcoin network fee exceeds the current withdrawal limit. Retry when fees are lower.",
  "Reserve fee quote did not converge": "A reliable Bitcoin withdrawal fee could not be calculated. Retry later or contact support.",
};

const ADDRESS_MINIMUM = /Minimum for this address: ([1-9][0-9]{0,5}) sats\./;

export function fundsCheckErrorText(error: unknown): string {
  if (!(error instanceof ApiRuntimeError)) {
    return "The funds and fees check could not be completed. Retry the check or authenticate this wallet again.";
  }
  if (error.kind === "API_UNREACHABLE") {
    return "Velmorant could not connect securely to check funds and fees. Check your connection and retry.";
  }
  if (error.kind === "UNEXPECTED_CONTENT_TYPE") {
    return "The server returned an unexpected response. Retry the funds and fees check or contact support.";
  }
  const { code, message } = error;
  if (code === "SEND_READINESS_UNAVAILABLE") {
    const lower = message.toLowerCase();
    const reasons = READINESS_REASONS.filter((reason) => lower.includes(reason.toLowerCase()));
    return reasons.length > 0
      ? `Cannot prepare this Bitcoin send: ${reasons.join("; ")}. Retry later or contact support.`
      : "Bitcoin withdrawal readiness could not be verified. Retry later or contact support.";
  }
  if (code === "SEND_AMOUNT_TOO_SMALL") {
    const minimum = ADDRESS_MINIMUM.exec(message)?.[1];
    return minimum !== undefined
      ? `The recipient amount is below this address's Bitcoin minimum of ${minimum} sats. Increase the amount and allow for fees.`
      : "The recipient amount is below this address's Bitcoin minimum. Increase the amount and allow for fees.";
  }
  if (code !== undefined && Object.hasOwn(FUNDS_CHECK_CODE_TEXT, code)) return FUNDS_CHECK_CODE_TEXT[code]!;
  if (Object.hasOwn(RESERVE_MESSAGES, message)) return RESERVE_MESSAGES[message]!;
  const status = error.details.status;
  if (status === 401) return FUNDS_CHECK_CODE_TEXT.SESSION_INVALID!;
  if (status === 403) return "The server has not permitted this funds and fees check. Authenticate again or contact support.";
  if (status === 423) return FUNDS_CHECK_CODE_TEXT.WALLET_FROZEN!;
  const shown = typeof status === "number" && Number.isInteger(status) && status >= 100 && status <= 599 ? ` (HTTP ${status})` : "";
  return `The server could not verify spendable funds and fees${shown}. Retry the check or contact support.`;
}

/** The message of a failed live check: the no-UTXO text for that service answer, else the rules above. */
export function fundsCheckFailureMessage(error: unknown, locale: string): string {
  if (error instanceof ApiRuntimeError && error.message.toLowerCase().includes("no verified utxos are available")) {
    return sendText(locale, "fundsNoVerifiedOutputs");
  }
  return fundsCheckErrorText(error);
}
