// The accessibility check of a screen in the real window: axe-core injected through WebDriver and
// run on the document (or one element). Only the test process carries axe-core; the shipped page
// never does.

import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { WebDriver } from "selenium-webdriver";

const require = createRequire(import.meta.url);
let axeSource: string | undefined;

export interface AxeViolation {
  id: string;
  impact: string | null;
  help: string;
  nodes: string[];
  /** What axe says of each node, in the order of `nodes` (for a contrast failure: the colours and the ratio). */
  summaries?: string[];
}

// The library's own text is sent as the body of a WebDriver script: the driver evaluates it in
// the page, so the window's content security policy (no eval, scripts from 'self' only) is not
// asked to admit it.
const RUN_AXE = `
const done = arguments[arguments.length - 1];
const selector = arguments[0];
if (!window.axe) { done({ error: "axe-core is not in the page" }); return; }
const context = selector ? document.querySelector(selector) : document;
if (!context) { done({ error: "nothing matches " + selector }); return; }
// A popover or dialog still fading in has a lowered opacity, which axe reads as lowered contrast:
// finite animations (enter and leave transitions) are let finish first; endless ones (spinners) are
// not waited for. Two frames pass first, so that an animation whose state was set just before this
// script (a dialog that opened in the same task) has started and is among them.
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined)));
const settled = () => {
  const finite = document.getAnimations().filter((a) => {
    const timing = a.effect && a.effect.getComputedTiming();
    return a.playState === "running" && timing && Number.isFinite(timing.endTime);
  });
  return Promise.all(finite.map((a) => a.finished.catch(() => undefined)));
};
frame().then(frame).then(settled)
  .then(() => window.axe.run(context, { resultTypes: ["violations"], runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] } }))
  .then((result) => done({ violations: result.violations.map((v) => ({
      id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => n.target.join(" ")),
      summaries: v.nodes.map((n) => n.failureSummary || "") })) }),
        (error) => done({ error: String(error) }));
`;

/** Every violation axe-core finds, whatever its impact. */
export async function axeViolations(driver: WebDriver, selector?: string): Promise<AxeViolation[]> {
  axeSource ??= readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
  const injected = await driver.executeScript<boolean>(`if (!window.axe) {\n${axeSource}\n}\nreturn typeof window.axe === "object";`);
  if (!injected) throw new Error("axe-core could not be injected into the window");
  const outcome = await driver.executeAsyncScript<{ violations?: AxeViolation[]; error?: string }>(RUN_AXE, selector ?? null);
  if (outcome.error !== undefined) throw new Error(outcome.error);
  return outcome.violations ?? [];
}

/** The serious and critical violations: the ones a screen must not have. */
export async function seriousViolations(driver: WebDriver, selector?: string): Promise<AxeViolation[]> {
  return (await axeViolations(driver, selector)).filter((v) => v.impact === "serious" || v.impact === "critical");
}
