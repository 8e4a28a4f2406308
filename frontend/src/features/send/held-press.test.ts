import { describe, expect, it } from "vitest";
import { answerPress, type HeldPress } from "./held-press";
import type { FundsCheckPlan, FundsCheckState } from "./funds-check-plan";

const OLD = '{"amount":"0.002"}';
const TYPED = '{"amount":"0.00121"}';
const OTHER = '{"amount":"0.003"}';

describe("a press held for the inputs as typed", () => {
  const press: HeldPress = { from: OLD, to: TYPED };
  const cases: [string, string, FundsCheckPlan, boolean, { fingerprint: string; state: FundsCheckState } | undefined, string][] = [
    // the form has not drawn the typed text yet: a passed check of the text before never previews
    ["form still on the text before, its check passed", OLD, "request", false, { fingerprint: OLD, state: "ready" }, "wait"],
    ["typed text drawn, the check of the text before still shown", TYPED, "request", false, { fingerprint: OLD, state: "ready" }, "wait"],
    ["typed text being checked", TYPED, "request", false, { fingerprint: TYPED, state: "checking" }, "wait"],
    ["typed text passed", TYPED, "request", false, { fingerprint: TYPED, state: "ready" }, "preview"],
    ["typed text left to the preview", TYPED, "client-check", false, { fingerprint: TYPED, state: "client-check" }, "preview"],
    ["typed text refused", TYPED, "request", false, { fingerprint: TYPED, state: "blocked" }, "show-check"],
    ["typed text the check cannot take", TYPED, "clear", false, undefined, "show-fields"],
    ["typed text passed while a step runs", TYPED, "request", true, { fingerprint: TYPED, state: "ready" }, "wait"],
    ["inputs moved on after the press", OTHER, "request", false, { fingerprint: OTHER, state: "ready" }, "drop"],
  ];
  it.each(cases)("%s", (_, fingerprint, plan, busy, check, answer) => {
    expect(answerPress(press, { fingerprint, plan, busy, check })).toBe(answer);
  });

  it("answers at once a press whose inputs the form already holds", () => {
    const now = { from: OLD, to: OLD };
    expect(answerPress(now, { fingerprint: OLD, plan: "request", busy: false, check: { fingerprint: OLD, state: "ready" } })).toBe("preview");
    expect(answerPress(now, { fingerprint: OLD, plan: "request", busy: false, check: { fingerprint: OLD, state: "checking" } })).toBe("wait");
  });
});
