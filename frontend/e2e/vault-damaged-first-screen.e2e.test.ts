// A vault file cut short, met where the program first shows it: the start page names the damaged
// file, the data folder it is to be moved out of and the way on, in English and right to left in
// Arabic and Persian, before the user opens the wallet list. The folder stands whole on a line of
// its own under the sentence, left to right in every script, never broken after its leading "/".

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, describe, expect, it } from "vitest";
import { seriousViolations } from "./axe";
import { type DriverSession } from "./driver";
import { saveScreenshot } from "./pages/window";
import { automationArgs, homeWithoutAnimations, startWindow } from "./pages/window-session";
import { byTestId, goTo, visible, waitFor } from "./pages/ui";
import { desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();

/**
 * Whether the first two characters of the folder's path, wherever the card shows it, lie on one
 * line (the path is found in the card's text, whatever element holds it).
 */
const PATH_STARTS_ON_ONE_LINE = `
  const [folder] = arguments;
  const card = document.querySelector('[data-testid="phase-failure-card"]');
  const walker = document.createTreeWalker(card, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    const at = node.data.indexOf(folder);
    if (at < 0) continue;
    // the boxes of the two characters, one per line they lie on
    const range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + 2);
    const boxes = [...range.getClientRects()].filter((rect) => rect.width > 0);
    return { found: true, lines: new Set(boxes.map((rect) => Math.round(rect.top))).size, boxes: boxes.map((rect) => [Math.round(rect.left), Math.round(rect.top), Math.round(rect.width)]) };
  }
  return { found: false };
`;

/** A vault whose text ends inside a string, as a write cut short by a full disk leaves it. */
const DAMAGED = '{"format_version":1,"wallets":[{"wallet_id":"0123456789abcdef0123456789abcdef","public":{"wallet_name":"Sav';

describe("a damaged vault file on the first screen", () => {
  let session: DriverSession | undefined;
  afterAll(async () => {
    await session?.close();
  });

  it("says what is wrong and where the file lies, with the retry and the way to the wallet list", async () => {
    const env = homeWithoutAnimations("vault-first-screen-");
    const dataDir = join(env.XDG_DATA_HOME!, "systems.quorvast.velmorant");
    mkdirSync(dataDir, { recursive: true, mode: 0o700 });
    writeFileSync(join(dataDir, "velmorant-vault.json"), DAMAGED, { mode: 0o600 });

    const started = await startWindow(binary!, automationArgs(), env.XDG_DATA_HOME!);
    session = started.session;
    const driver = session.driver;
    await goTo(driver, "/");
    const card = await visible(driver, byTestId("phase-failure-card"), 60_000);
    expect(await card.findElement(By.css("h1")).getText()).toBe("Local wallets cannot be opened");
    // read afresh each time: the reloads below draw a new card
    const body = async () => (await visible(driver, By.css('[data-testid="phase-failure-card"] p'), 60_000)).getText();
    const cardText = async () => (await visible(driver, byTestId("phase-failure-card"), 60_000)).getText();
    /** The path's first two characters lie on one line, and the path reads whole, left to right. */
    const pathWhole = async () => {
      const start = await driver.executeScript<{ found: boolean; lines?: number }>(PATH_STARTS_ON_ONE_LINE, dataDir);
      expect(start.found, "the folder's path in the card").toBe(true);
      expect(start.lines, `"/" and the next character on one line (${JSON.stringify(start)})`).toBe(1);
      const path = await visible(driver, byTestId("folder-path"), 10_000);
      expect(await path.getText()).toBe(dataDir);
      expect(await path.getCssValue("direction")).toBe("ltr");
      expect(await path.getCssValue("user-select")).not.toBe("none");
    };
    // the folder arrives from the host a moment after the card
    await waitFor(async () => (await cardText()).includes(dataDir), "the data folder on the card", 30_000);
    await pathWhole();
    expect(await body()).toBe(
      "The vault file velmorant-vault.json is damaged, so no wallet on this computer can be opened, created or restored. " +
        "Nothing in the file was changed. To go on, move the file out of the Velmorant data folder (shown below) and keep it, " +
        "then restore each wallet from its recovery words or a backup.",
    );
    const buttons = await card.findElements(By.css("button"));
    expect(await Promise.all(buttons.map((button) => button.getText()))).toEqual(["Try again", "Manage native wallet vault"]);
    expect(await seriousViolations(driver)).toEqual([]);
    await saveScreenshot(driver, "vault-damaged-first-screen");

    await driver.executeScript("localStorage.setItem('velmorant-locale', 'ar'); location.reload();");
    await waitFor(async () => (await body()).startsWith("ملف الخزنة velmorant-vault.json تالف"), "the Arabic message", 60_000);
    await waitFor(async () => (await cardText()).includes(dataDir), "the folder on the Arabic card", 30_000);
    await pathWhole();
    expect(await body()).toContain("مجلد بيانات Velmorant (أدناه)");
    expect(await driver.executeScript<string>("return getComputedStyle(document.querySelector('[data-testid=\"phase-failure-card\"] p')).direction;")).toBe("rtl");
    await saveScreenshot(driver, "vault-damaged-first-screen-ar");
    // outside a session the theme is dark; the light one for the look of the folder's block
    await driver.executeScript("document.documentElement.classList.remove('dark'); document.documentElement.classList.add('light');");
    await saveScreenshot(driver, "vault-damaged-first-screen-ar-light");

    await driver.executeScript("localStorage.setItem('velmorant-locale', 'fa'); location.reload();");
    await waitFor(async () => (await body()).startsWith("فایل گاوصندوق velmorant-vault.json آسیب دیده است"), "the Persian message", 60_000);
    await waitFor(async () => (await cardText()).includes(dataDir), "the folder on the Persian card", 30_000);
    await pathWhole();
    await saveScreenshot(driver, "vault-damaged-first-screen-fa");
    await driver.executeScript("localStorage.removeItem('velmorant-locale');");
  });
});
