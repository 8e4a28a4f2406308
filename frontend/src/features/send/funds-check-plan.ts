// What the live funds check does for the current compose inputs, before any service call.

import { BTC_AMOUNT_PATTERN, btcTextToSats } from "./amounts";
import type { ExternalFundingSource, TransferType } from "./compose-fingerprint";

export interface FundsCheckInputs {
  walletId: string | undefined;
  hasFeePolicy: boolean;
  type: TransferType;
  recipient: string;
  amount: string;
  /** The recipient passes the address check for its type (and, for "bitcoin", a known network). */
  recipientValid: boolean;
  /** The spendable Private balance as sats text; undefined while the summary has not loaded. */
  privateBalanceSats: string | undefined;
  fundingSource: ExternalFundingSource;
}

/** "clear": no check; "wait": checking without a request; "client-check": left to the preview;
 * "request": ask for a route quote after the debounce. */
export type FundsCheckPlan = "clear" | "wait" | "client-check" | "request";

export const FUNDS_CHECK_DEBOUNCE_MS = 450;
export const FUNDS_CHECK_TICK_MS = 30_000;

export function fundsCheckPlan(inputs: FundsCheckInputs): FundsCheckPlan {
  const amountOk = BTC_AMOUNT_PATTERN.test(inputs.amount) && btcTextToSats(inputs.amount) > 0n;
  if (inputs.walletId === undefined || !inputs.hasFeePolicy || inputs.recipient.trim() === "" || !amountOk || !inputs.recipientValid) {
    return "clear";
  }
  if (inputs.type === "bitcoin") {
    if (inputs.privateBalanceSats === undefined) return "wait";
    if (inputs.fundingSource === "mainnet-only" || inputs.privateBalanceSats === "0") return "client-check";
  }
  return "request";
}

export type FundsCheckState = "checking" | "ready" | "blocked" | "client-check";

/** The submit button is usable only for a check of the current inputs that passed or is left to the preview. */
export function submitEnabled(busy: boolean, check: { fingerprint: string; state: FundsCheckState } | undefined, fingerprint: string): boolean {
  return !busy && check !== undefined && check.fingerprint === fingerprint && (check.state === "ready" || check.state === "client-check");
}
