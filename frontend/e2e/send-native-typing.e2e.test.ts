// Fast typing on Send with a keyboard's and a mouse's own events (XTest, through xdotool), the
// window crowded onto one core with a busy loop: an address typed at 60 keys a second or more, a
// click into the amount right after its last key and an amount at the same pace leave every key
// in the field it was typed into, three times over; the same holds for a pair of plain inputs on
// the same page. The window may hold keys back while the page works; a click must neither
// overtake the keys before it nor be overtaken by the keys after it. (The driver's actions wait
// until each key has been handled, so they never meet a queue of keys: send-typing-pace guards
// that path.) The page may also stop dead for a while (here its web process is stopped for 3 s
// between the address and the click): the window keeps holding the click for a page that is
// only slow.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, type WebElement } from "selenium-webdriver";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { type BusyLoop, commandNames, laneCore, pinToCore, processTree, startBusyLoop } from "./pages/crowded-core";
import { clearField } from "./pages/keystroke-probe";
import { type ProgramWindow, type ScreenMap, focusWindow, keyNames, mapPageToScreen, programWindow, screenCentre, xdotool } from "./pages/native-input";
import { clickEnabled, createVerifiedWallet, openSendPage } from "./pages/send-form";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { byTestId, saveScreenshot, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Native-Typing-Horse-7";
/** A regtest address: checked as it is typed once the bitcoin type is chosen. */
const ADDRESS = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const AMOUNT = "7800.001";
/** xdotool's pause between keys: with its own time per key, 60 keys a second or more (a fast typist's burst). */
const KEY_DELAY_MS = 10;
const HISTORY = 12_000;
const ROUNDS = 3;
/** How long the page is stopped between the address and the click: past the 2 s after which the window asks after a quiet page. */
const STOP_MS = 3_000;
/** The plain pair, outside the page's own tree, low in the sidebar (where no Send field is). */
const PLAIN_FIRST = "velmorant-native-plain-first";
const PLAIN_SECOND = "velmorant-native-plain-second";

/** A Send field by its test id, or a plain input by its id. */
const byField = (name: string) => By.css(`[data-testid="${name}"], #${name}`);

const INSERT_PLAIN_PAIR = `
for (const [id, bottom] of [[arguments[0], 150], [arguments[1], 110]]) {
  if (document.getElementById(id) !== null) continue;
  const input = document.createElement("input");
  input.id = id;
  input.setAttribute("autocomplete", "off");
  input.style.cssText = "position:fixed;left:12px;bottom:" + bottom + "px;z-index:2147483647;width:220px;height:28px;" +
    "font:13px monospace;color:#000;background:#fff;border:1px solid #888;";
  document.body.appendChild(input);
}
`;

/** The boxes of the plain pair that overlap a Send field (none may). */
const PLAIN_OVER_SEND = `
const box = (element) => element.getBoundingClientRect();
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const plain = [arguments[0], arguments[1]].map((id) => document.getElementById(id));
const send = ["recipient", "amount"].map((id) => document.querySelector('[data-testid="' + id + '"]'));
return plain.flatMap((p) => send.filter((s) => overlap(box(p), box(s))).map((s) => p.id + " over " + s.dataset.testid));
`;

describe("typing fast on Send with native key events, the window on a crowded core", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let programWin: ProgramWindow;
  let map: ScreenMap;
  let busy: BusyLoop | undefined;
  const core = laneCore();

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary, automationArgs(), freshDataDir("send-native-")));
    const { localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Native Typing Wallet");
    await control("activity/bulk", { walletId, count: HISTORY, years: 3 });
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await waitVisible(session.driver, byTestId("compose-form"), "the compose form", 60_000);
    await clickEnabled(session.driver, "type-bitcoin");
    await session.driver.executeScript(INSERT_PLAIN_PAIR, PLAIN_FIRST, PLAIN_SECOND);
    expect(await session.driver.executeScript<string[]>(PLAIN_OVER_SEND, PLAIN_FIRST, PLAIN_SECOND)).toEqual([]);
    programWin = await programWindow(session.pid!);
    await focusWindow(programWin);
    map = await mapPageToScreen(session.driver, programWin);
    busy = startBusyLoop(core);
  });

  afterAll(async () => {
    busy?.stop();
    await session?.close();
  });

  /**
   * Both fields' texts once they have settled: unchanged for 2 s when they are as expected, else
   * unchanged for 10 s (on the crowded core a key the window still holds can take seconds to come).
   */
  const settledValues = async (first: WebElement, second: WebElement, expected: readonly [string, string]) => {
    let last = "";
    let since = Date.now();
    return waitUntil(async () => {
      const values = await session.driver.executeScript<[string, string]>("return [arguments[0].value, arguments[1].value];", first, second);
      const now = JSON.stringify(values);
      if (now !== last) {
        last = now;
        since = Date.now();
        return undefined;
      }
      const asExpected = now === JSON.stringify(expected);
      return Date.now() - since >= (asExpected ? 2_000 : 10_000) ? values : undefined;
    }, "the fields to settle", 180_000);
  };

  /**
   * Three rounds into this pair of fields: each emptied, then one xdotool run (nothing waits
   * between its parts): a click into the first, the address, a click into the second, the amount.
   * Returns the rounds that did not end with each text in its own field.
   */
  const typeRounds = async (firstName: string, secondName: string, evidence: string, stopPage = false) => {
    const { driver } = session;
    const wrong: string[] = [];
    for (let round = 1; round <= ROUNDS; round += 1) {
      const first = await waitVisible(driver, byField(firstName), firstName);
      const second = await waitVisible(driver, byField(secondName), secondName);
      for (const field of [first, second]) await clearField(driver, field);
      expect(await settledValues(first, second, ["", ""])).toEqual(["", ""]);
      await focusWindow(programWin);
      const from = await screenCentre(driver, map, first, firstName);
      const to = await screenCentre(driver, map, second, secondName);
      // every process of the window (the program, its web and network processes) on the busy core
      const pids = processTree(session.pid!);
      await pinToCore(pids, core);
      const began = performance.now();
      const address = ["mousemove", from.x, from.y, "click", "1", "key", "--delay", KEY_DELAY_MS, ...keyNames(ADDRESS)];
      const amount = ["mousemove", to.x, to.y, "click", "1", "key", "--delay", KEY_DELAY_MS, ...keyNames(AMOUNT)];
      if (stopPage) {
        // The page stops dead right after the address, for longer than the window waits before
        // asking after it, while the click and the amount are made.
        const web = pids.filter((pid) => commandNames([pid])[0]?.startsWith("WebKitWebProces"));
        expect(web.length, "the window's web process").toBeGreaterThan(0);
        await xdotool(address);
        for (const pid of web) process.kill(pid, "SIGSTOP");
        const stopped = performance.now();
        try {
          await xdotool(amount);
          await new Promise((resolve) => setTimeout(resolve, Math.max(0, STOP_MS - (performance.now() - stopped))));
        } finally {
          for (const pid of web) process.kill(pid, "SIGCONT");
        }
      } else {
        await xdotool([...address, ...amount]);
      }
      const pace = ((ADDRESS.length + AMOUNT.length) / (performance.now() - began)) * 1000;
      const [firstValue, secondValue] = await settledValues(first, second, [ADDRESS, AMOUNT]);
      if (firstValue !== ADDRESS || secondValue !== AMOUNT) {
        const shot = await saveScreenshot(driver, `${evidence}-round-${round}`);
        wrong.push(
          `round ${round}: ${firstName} "${firstValue}", ${secondName} "${secondValue}" ` +
            `(${pace.toFixed(0)} keys a second; screenshot ${shot}; on core ${core}: ${commandNames(pids).join(", ")})`,
        );
      }
    }
    return wrong;
  };

  it("keeps each key in its Send field: the address in the recipient, the amount in the amount, 3 rounds", async () => {
    const wrong = await typeRounds("recipient", "amount", "send-native-typing");
    expect(wrong, `${wrong.length} of ${ROUNDS} rounds wrong on Send (typed "${ADDRESS}", then "${AMOUNT}"):\n${wrong.join("\n")}`).toEqual([]);
  });

  it("keeps each key in its Send field with the page stopped for 3 s between the address and the click, 3 rounds", async () => {
    const wrong = await typeRounds("recipient", "amount", "send-native-typing-stopped", true);
    expect(wrong, `${wrong.length} of ${ROUNDS} rounds wrong on Send with the page stopped (typed "${ADDRESS}", then "${AMOUNT}"):\n${wrong.join("\n")}`).toEqual([]);
  });

  it("keeps each key in its plain input on the same page, 3 rounds", async () => {
    const wrong = await typeRounds(PLAIN_FIRST, PLAIN_SECOND, "send-native-typing-plain");
    expect(wrong, `${wrong.length} of ${ROUNDS} rounds wrong in the plain pair (typed "${ADDRESS}", then "${AMOUNT}"):\n${wrong.join("\n")}`).toEqual([]);
  });
});
