// Presses on Send made with a keyboard's and a mouse's own events (XTest, through xdotool), and a
// Send screen that keeps still under the pointer. With the window on one busy core: a new amount
// typed over the old one and "Preview transfer" clicked at once, or Enter pressed at once, previews
// exactly the amount typed, three times each. "Maximum" with "Private first" previews the maximum
// or says why it cannot. The funds-check line, a "Contacts: <name>" line and a recipient error
// come and go without moving the amount row, Maximum or "Preview transfer"; and Send, opened
// right after an unlock, draws its recipient where it stays.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { type BusyLoop, laneCore, pinToCore, processTree, startBusyLoop } from "./pages/crowded-core";
import { type ProgramWindow, type ScreenMap, focusWindow, keyNames, mapPageToScreen, programWindow, screenCentre, xdotool } from "./pages/native-input";
import { clickEnabled, createVerifiedWallet, dismissToasts, fundsCheck, openSendPage, toastTexts, typeInto } from "./pages/send-form";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { byButton, byScreen, byTestId, saveScreenshot, visible, waitUntil, waitVisible } from "./pages/window";
import { lockToUnlockCard } from "./pages/lock-to-unlock";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Press-Layout-Heron-4";
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
/** A regtest address (the stand-in's chain). */
const ADDRESS = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
/** xdotool's pause between keys: 60 keys a second or more. */
const KEY_DELAY_MS = 10;
const ROUNDS = 3;
const MAXIMUM_WITH_PRIVATE_BALANCE = "Maximum is unavailable while you have a Private balance.";

interface Box {
  top: number;
  left: number;
}
type Boxes = Record<string, Box | null>;

/** Where these elements (by test id) sit in the page, or null for one not shown. */
const BOXES = `
const boxes = {};
for (const id of arguments[0]) {
  const element = document.querySelector('[data-testid="' + id + '"]');
  const box = element === null ? null : element.getBoundingClientRect();
  boxes[id] = box === null || box.width === 0 ? null : { top: Math.round(box.top), left: Math.round(box.left) };
}
return boxes;
`;
const CONTROLS = ["amount", "maximum", "submit-preview"];

/** Records, for the first recipient field the page draws, where it stood when it came. */
const WATCH_FIRST_RECIPIENT = `
window.__velmorantFirstRecipient = null;
const look = () => {
  if (window.__velmorantFirstRecipient !== null) return true;
  const field = document.querySelector('[data-testid="recipient"]');
  if (field === null) return false;
  const box = field.getBoundingClientRect();
  window.__velmorantFirstRecipient = { top: Math.round(box.top), left: Math.round(box.left),
    externalText: document.querySelector('[data-testid="type-bitcoin"]')?.textContent ?? null };
  return true;
};
if (!look()) {
  const observer = new MutationObserver(() => { if (look()) observer.disconnect(); });
  observer.observe(document.body, { childList: true, subtree: true });
}
`;

/** Scrolls the nearest scrolling box of arguments[0] so the stretch from it to arguments[1] is in the middle of its view. */
const CENTRE_BETWEEN = `
const [from, to] = [arguments[0], arguments[1]];
let box = from.parentElement;
while (box !== null && !(/(auto|scroll)/.test(getComputedStyle(box).overflowY) && box.scrollHeight > box.clientHeight)) box = box.parentElement;
box ??= document.scrollingElement;
const view = box === document.scrollingElement ? { top: 0, bottom: innerHeight } : box.getBoundingClientRect();
const middle = (from.getBoundingClientRect().top + to.getBoundingClientRect().bottom) / 2;
box.scrollTop += middle - (view.top + view.bottom) / 2;
`;

describe("presses and a still layout on Send, with native input", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId: string;
  let walletId: string;
  let programWin: ProgramWindow | undefined;
  let map: ScreenMap;
  let busy: BusyLoop | undefined;
  const core = laneCore();

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary, automationArgs(), freshDataDir("send-press-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Press Layout Wallet"));
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "300000" });
  });

  afterAll(async () => {
    busy?.stop();
    await session?.close();
  });

  const driver = () => session.driver;
  const boxes = (ids: readonly string[]) => driver().executeScript<Boxes>(BOXES, ids);
  const openSend = async () => {
    await openSendPage(driver(), page, localWalletId, PASSWORD, walletId);
    await waitVisible(driver(), byTestId("compose-form"), "the compose form", 60_000);
  };
  const nativeInput = async () => {
    programWin ??= await programWindow(session.pid!);
    await focusWindow(programWin);
    map = await mapPageToScreen(driver(), programWin);
  };
  /** The moves of these controls between two measurements (only the ones that moved). */
  const moves = (before: Boxes, after: Boxes) =>
    Object.keys(before).flatMap((id) => {
      const a = before[id];
      const b = after[id];
      if (a === null || b === null || a === undefined || b === undefined) return [`${id}: shown ${a !== null} then ${b !== null}`];
      return a.top === b.top && a.left === b.left ? [] : [`${id} moved ${b.left - a.left},${b.top - a.top} px`];
    });

  it("draws Send after an unlock where it stays: the recipient 3 s after its first draw is where it came", async () => {
    await openSend();
    await clickEnabled(driver(), "type-bitcoin");
    await typeInto(driver(), await waitVisible(driver(), byTestId("recipient"), "recipient"), ADDRESS);
    // a payment being typed when the wallet locks: the unlock leads back to Send, whose reads start
    // anew with the new session
    const screens = await lockToUnlockCard(driver(), page, "Press Layout Wallet");
    await driver().executeScript(WATCH_FIRST_RECIPIENT);
    await screens.unlock(localWalletId, PASSWORD);
    const first = await waitUntil(
      () => driver().executeScript<{ top: number; left: number; externalText: string | null } | null>("return window.__velmorantFirstRecipient;"),
      "the recipient's first draw",
      120_000,
    );
    await new Promise((resolve) => setTimeout(resolve, 3_000));
    const later = (await boxes(["recipient"])).recipient;
    const shot = await saveScreenshot(driver(), "send-press-layout-after-unlock");
    console.log(`recipient after the unlock: first drawn at ${JSON.stringify(first)}, 3 s later at ${JSON.stringify(later)}`);
    expect(
      { top: later?.top, left: later?.left },
      `the recipient first drawn at ${JSON.stringify(first)}, 3 s later at ${JSON.stringify(later)} (screenshot ${shot})`,
    ).toEqual({ top: first.top, left: first.left });
  });

  it("keeps the amount row, Maximum and Preview still when the funds-check line, a contact line and a recipient error come", async () => {
    await control("funds", { walletId, privateSats: "0", confirmedSats: "300000" });
    await openSend();
    await clickEnabled(driver(), "type-bitcoin");
    const recipient = await waitVisible(driver(), byTestId("recipient"), "recipient");
    const amount = await waitVisible(driver(), byTestId("amount"), "amount");
    const contactLine = By.xpath("//p[starts-with(normalize-space(), 'Contacts:')]");
    const found: string[] = [];
    const measured: string[] = [];
    const measure = async (what: string, change: () => Promise<unknown>) => {
      const before = await boxes(CONTROLS);
      await change();
      const after = await boxes(CONTROLS);
      found.push(...moves(before, after).map((move) => `${what}: ${move}`));
      measured.push(`${what}: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
    };
    /** Empties the recipient and leaves it (an empty field says nothing). */
    const emptyRecipient = async () => {
      await typeInto(driver(), recipient, "");
      await recipient.sendKeys("\t");
      await waitUntil(async () => (await visible(driver(), contactLine)) === undefined, "no contact line");
    };

    // a contact line: the recipient saved as a contact, then typed again (the amount empty, so no
    // funds check comes with it)
    await typeInto(driver(), recipient, ADDRESS);
    await waitUntil(async () => {
      const save = await visible(driver(), byButton("Save address"));
      if (save === undefined || !(await save.isEnabled())) return undefined;
      await save.click();
      return true;
    }, "Save address");
    const name = await waitVisible(driver(), By.css('[aria-label="Contact name"]'), "the contact name field");
    await typeInto(driver(), name, "heron");
    await driver().findElement(byButton("Save contact")).click();
    await waitVisible(driver(), contactLine, "the contact line", 60_000);
    await emptyRecipient();
    await measure("contact line", async () => {
      await typeInto(driver(), recipient, ADDRESS);
      await waitVisible(driver(), contactLine, "the contact line again", 60_000);
    });

    // a recipient error: a wrong address, the field left
    await emptyRecipient();
    await measure("recipient error", async () => {
      await typeInto(driver(), recipient, "bcrt1qnotanaddress");
      await recipient.sendKeys("\t");
      await waitVisible(driver(), byTestId("recipient-error"), "the recipient error", 60_000);
    });

    // the funds-check line: a valid recipient, then an amount typed into the empty field
    await typeInto(driver(), recipient, ADDRESS);
    await waitVisible(driver(), contactLine, "the contact line", 60_000);
    await waitUntil(async () => (await visible(driver(), byTestId("recipient-error"))) === undefined, "no recipient error");
    await measure("funds-check line", async () => {
      await typeInto(driver(), amount, "0.001");
      await waitVisible(driver(), byTestId("funds-check"), "the funds-check line", 60_000);
    });
    console.log(`positions (left, top in CSS px):\n${measured.join("\n")}`);

    const shot = await saveScreenshot(driver(), "send-press-layout-still");
    expect(found, `things moved on Send (screenshot ${shot}):\n${found.join("\n")}`).toEqual([]);
  });

  it("previews the maximum with \"Private first\", or says why it cannot", async () => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "300000" });
    await openSend();
    await clickEnabled(driver(), "type-bitcoin");
    await clickEnabled(driver(), "funding-private-first");
    await typeInto(driver(), await waitVisible(driver(), byTestId("recipient"), "recipient"), ADDRESS);
    await typeInto(driver(), await waitVisible(driver(), byTestId("amount"), "amount"), "0.001");
    await fundsCheck(driver(), "ready", "send-press-maximum");
    await dismissToasts(driver());
    await nativeInput();
    const at = await screenCentre(driver(), map, await waitVisible(driver(), byTestId("maximum"), "Maximum"), "maximum");
    await xdotool(["mousemove", at.x, at.y, "click", "1"]);
    const answer = await waitUntil(
      async () => {
        if ((await visible(driver(), byScreen("send-preview"))) !== undefined) return "preview";
        // said in the form, beside Maximum: a toast alone closes by itself after a few seconds
        const said = (await driver().executeScript<string[]>(
          "return [...document.querySelectorAll('[data-testid=compose-form] [role=alert]')].map((e) => e.textContent);",
        )).find((text) => text.includes(MAXIMUM_WITH_PRIVATE_BALANCE));
        return said === undefined ? undefined : "said why";
      },
      "a preview of the maximum or the reason there is none",
      60_000,
    ).catch(async (error: unknown) => {
      const shot = await saveScreenshot(driver(), "send-press-maximum");
      throw new Error(`${String(error)}; toasts ${JSON.stringify(await toastTexts(driver()))}; screenshot ${shot}`);
    });
    expect(["preview", "said why"]).toContain(answer);
  });

  /**
   * Three rounds: an amount checked and passed, then in one xdotool run (nothing waits between its
   * parts) a new amount typed over it and the press. Returns the rounds that did not preview
   * exactly the amount typed.
   */
  const pressRounds = async (press: "click" | "enter") => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await openSend();
    await typeInto(driver(), await waitVisible(driver(), byTestId("recipient"), "recipient"), PRIVATE);
    await nativeInput();
    busy ??= startBusyLoop(core);
    const wrong: string[] = [];
    for (let round = 1; round <= ROUNDS; round += 1) {
      const amount = await waitVisible(driver(), byTestId("amount"), "amount");
      await typeInto(driver(), amount, "0.002");
      await fundsCheck(driver(), "ready", `send-press-${press}`);
      await dismissToasts(driver());
      const typed = `0.0012${round}`;
      const sats = String(Math.round(Number(typed) * 1e8));
      await focusWindow(programWin!);
      // Each measure scrolls its element into view if it is not: the page is first scrolled so the
      // stretch from the field to the button sits in the middle of its view, so neither measure
      // scrolls the page away from the other's point.
      const previewButton = await waitVisible(driver(), byTestId("submit-preview"), "Preview transfer");
      // Measured until two measures agree and the pointer finds each element at its point (the
      // page may still be settling after the last round: a toast going, a line of the last check).
      const { field, button } = await waitUntil(
        async () => {
          try {
            await driver().executeScript(CENTRE_BETWEEN, amount, previewButton);
            const points = {
              field: await screenCentre(driver(), map, amount, "amount"),
              button: await screenCentre(driver(), map, previewButton, "submit-preview"),
            };
            const again = await screenCentre(driver(), map, amount, "amount");
            return again.x === points.field.x && again.y === points.field.y ? points : undefined;
          } catch {
            return undefined;
          }
        },
        "the amount field and Preview measured where they stay",
        30_000,
      );
      await pinToCore(processTree(session.pid!), core);
      await xdotool([
        "mousemove", field.x, field.y, "click", "1", "key", "ctrl+a", "key", "--delay", KEY_DELAY_MS, ...keyNames(typed),
        ...(press === "click" ? ["mousemove", button.x, button.y, "click", "1"] : ["key", "Return"]),
      ]);
      const outcome = await waitUntil(
        async () => {
          const preview = await visible(driver(), byTestId("preview-recipient-amount"));
          if (preview !== undefined) return `preview of ${(await preview.getText()).replace(/\s+/g, " ")}`;
          const check = await visible(driver(), byTestId("funds-check"));
          if (check !== undefined && (await check.getAttribute("data-state")) === "blocked") return `funds check blocked: ${await check.getText()}`;
          return undefined;
        },
        "a preview (or the funds check's refusal)",
        45_000,
      ).catch(() => "nothing");
      // the preview's recipient amount, "0.0012100 BTC", read back as sats
      const shownBtc = /([0-9]+\.[0-9]+) BTC/.exec(outcome)?.[1];
      const previewed = outcome.startsWith("preview") && shownBtc !== undefined && String(Math.round(Number(shownBtc) * 1e8)) === sats;
      if (!previewed) {
        const shot = await saveScreenshot(driver(), `send-press-${press}-round-${round}`);
        const held = await driver().executeScript<string>("return document.querySelector('[data-testid=amount]')?.value ?? '(no field)';");
        wrong.push(`round ${round}: typed ${typed} (${sats} sats), the field holds "${held}": ${outcome} (screenshot ${shot})`);
      }
      if ((await visible(driver(), byScreen("send-preview"))) !== undefined) await clickEnabled(driver(), "preview-back");
    }
    return wrong;
  };

  it("previews exactly the amount typed when Preview is clicked at once after it, 3 rounds on a busy core", async () => {
    const wrong = await pressRounds("click");
    expect(wrong, `${wrong.length} of ${ROUNDS} clicks lost or previewed something else:\n${wrong.join("\n")}`).toEqual([]);
  });

  it("previews exactly the amount typed when Enter is pressed at once after it, 3 rounds on a busy core", async () => {
    const wrong = await pressRounds("enter");
    expect(wrong, `${wrong.length} of ${ROUNDS} Enter presses lost or previewed something else:\n${wrong.join("\n")}`).toEqual([]);
  });
});
