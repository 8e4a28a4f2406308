// Whether a failure means "no verified outputs" or "not enough funds": it decides the funds notice.

import { ApiRuntimeError } from "../../api/api-runtime";

export type FundsNoticeKind = "none" | "insufficient";

const END = String.raw`(?:[.\s]|$)`;
const NONE = new RegExp(`^(?:no verified UTXOs are available|no verified spendable Bitcoin outputs are available)${END}`, "i");
const INSUFFICIENT = new RegExp(
  "^(?:no spendable confirmed Bitcoin is available to cover this payment" +
    "|insufficient (?:verified funds|spendable funds|spendable Bitcoin|balance|funds|available balance|Bitcoin balance|private balance)" +
    `|not enough (?:available |spendable )?(?:funds|Bitcoin))${END}`,
  "i",
);

/** The notice kind of a failure, or undefined when it has none. */
export function fundsNoticeKind(error: unknown): FundsNoticeKind | undefined {
  if (!(error instanceof Error)) return undefined;
  const message = error.message.trim();
  if (NONE.test(message)) return "none";
  if (INSUFFICIENT.test(message)) return "insufficient";
  if (error instanceof ApiRuntimeError && error.code === "SEND_INSUFFICIENT_FUNDS") return "insufficient";
  return undefined;
}
