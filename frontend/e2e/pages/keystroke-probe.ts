// What one keystroke costs the page, measured inside it while keys arrive as a keyboard's own
// events (XTest, see native-input.ts), from the start of the key's dispatch (the first listener on
// the window): until its input event was handled (the window sends the next key only then), and
// until the main thread is free again, every task the key queued (a deferred render, an effect's
// timer at 0 ms) included. A key whose work is not done when the next key arrives is cut at that
// key. A plain input outside the page's own tree, typed the same way, gives the floor.

import { Origin, type WebDriver, type WebElement } from "selenium-webdriver";

/**
 * The field a keystroke went to (its test id, or the plain input's id), the milliseconds until its
 * input event was handled (what holds the window's next key back) and until the page was free.
 */
export interface KeystrokeCost {
  field: string;
  dispatchMs: number;
  ms: number;
}

export const PLAIN_INPUT_ID = "velmorant-bench-plain-input";

/**
 * Starts recording. Idle means: a message posted to the page's own task queue comes back within
 * 2 ms, so nothing the key left behind is still waiting.
 */
const ARM = `
if (window.__velmorantKeystrokes !== undefined) return;
const records = [];
window.__velmorantKeystrokes = records;
let current = null;
const channel = new MessageChannel();
let postedAt = 0;
channel.port1.onmessage = () => {
  const record = current;
  if (record === null) return;
  const now = performance.now();
  if (now - postedAt < 2 || now - record.t0 > 5000) {
    record.ms = postedAt - record.t0;
    current = null;
    return;
  }
  postedAt = now;
  channel.port2.postMessage(0);
};
window.addEventListener("keydown", (event) => {
  const t0 = performance.now();
  if (current !== null) current.ms = t0 - current.t0;
  const target = document.activeElement;
  current = { field: target?.dataset?.testid || target?.id || "", t0, dispatchMs: undefined, ms: undefined };
  records.push(current);
  postedAt = t0;
  channel.port2.postMessage(0);
}, { capture: true });
// on the window, after the page's own handlers of the event
window.addEventListener("input", () => {
  const record = records[records.length - 1];
  if (record !== undefined && record.dispatchMs === undefined) record.dispatchMs = performance.now() - record.t0;
});
if (document.getElementById(arguments[0]) === null) {
  const plain = document.createElement("input");
  plain.id = arguments[0];
  plain.setAttribute("autocomplete", "off");
  plain.style.cssText = "position:fixed;inset-block-end:8px;inset-inline-end:8px;z-index:2147483647;width:240px;height:28px;";
  document.body.appendChild(plain);
}
`;

/** Puts the recorder and the plain input into the page (once). */
export async function armKeystrokeProbe(driver: WebDriver): Promise<void> {
  await driver.executeScript(ARM, PLAIN_INPUT_ID);
}

/** The keystrokes recorded since the last read, once every one of them has finished. */
export async function readKeystrokes(driver: WebDriver): Promise<KeystrokeCost[]> {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const done = await driver.executeScript<boolean>("return (window.__velmorantKeystrokes ?? []).every((r) => r.ms !== undefined);");
    if (done) break;
    if (Date.now() > deadline) throw new Error("a keystroke's work never finished");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return driver.executeScript<KeystrokeCost[]>(
    "const taken = (window.__velmorantKeystrokes ?? []).splice(0); return taken.map((r) => ({ field: r.field, dispatchMs: r.dispatchMs ?? r.ms, ms: r.ms }));",
  );
}

/** Empties a field as a user would: select all, then erase. */
export async function clearField(driver: WebDriver, field: WebElement): Promise<void> {
  await driver.actions().move({ origin: field }).press().release().perform();
  await driver.executeScript("arguments[0].select();", field);
  await driver.actions().sendKeys("\uE003").perform();
}

/** Moves the pointer away from every control (the window's top corner). */
export async function pointerAway(driver: WebDriver): Promise<void> {
  await driver.actions().move({ origin: Origin.VIEWPORT, x: 1, y: 1 }).perform();
}
