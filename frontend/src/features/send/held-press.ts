// A press of "Preview transfer" (or Enter in a field) is never dropped. The fields hand their text
// to the form only when the typing pauses, so a press right after the last key may find the form
// still on the text before: the press is then held for the inputs as typed, and answered once the
// funds check of exactly those inputs has answered. A check of other inputs never previews.

import type { FundsCheckPlan, FundsCheckState } from "./funds-check-plan";

/** A press held until the check of what was typed answers. */
export interface HeldPress {
  /** The inputs the form held when the press came. */
  from: string;
  /** The inputs as typed when the press came (the form takes them over next). */
  to: string;
}

/**
 * "preview": the check of the inputs pressed for passed (or leaves the rest to the preview);
 * "show-fields": the check cannot run on these inputs, the fields say why; "show-check": the check
 * refused them, its line says why; "wait": not answered yet; "drop": the inputs moved on.
 */
export type PressAnswer = "preview" | "show-fields" | "show-check" | "wait" | "drop";

export function answerPress(
  press: HeldPress,
  now: { fingerprint: string; plan: FundsCheckPlan; busy: boolean; check: { fingerprint: string; state: FundsCheckState } | undefined },
): PressAnswer {
  if (now.fingerprint !== press.to) return now.fingerprint === press.from ? "wait" : "drop";
  if (now.busy) return "wait";
  if (now.plan === "clear") return "show-fields";
  const check = now.check;
  if (check === undefined || check.fingerprint !== press.to || check.state === "checking") return "wait";
  return check.state === "blocked" ? "show-check" : "preview";
}
