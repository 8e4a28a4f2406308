// A vault file cut short, met where the program first shows it: the start page names the damaged
// file, the data folder it is to be moved out of and the way on, in English and (right to left,
// the folder's path kept whole) in Arabic, before the user opens the wallet list.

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
    // read afresh each time: the reload below draws a new card
    const body = async () => (await visible(driver, By.css('[data-testid="phase-failure-card"] p'), 60_000)).getText();
    // the folder arrives from the host a moment after the card
    await waitFor(async () => (await body()).includes(dataDir), "the data folder in the message", 30_000);
    expect((await body()).replace(/[\u2066-\u2069]/g, "")).toBe(
      "The vault file velmorant-vault.json is damaged, so no wallet on this computer can be opened, created or restored. " +
        `Nothing in the file was changed. To go on, move the file out of the Velmorant data folder (${dataDir}) and keep it, ` +
        "then restore each wallet from its recovery words or a backup.",
    );
    const buttons = await card.findElements(By.css("button"));
    expect(await Promise.all(buttons.map((button) => button.getText()))).toEqual(["Try again", "Manage native wallet vault"]);
    expect(await seriousViolations(driver)).toEqual([]);
    await saveScreenshot(driver, "vault-damaged-first-screen");

    await driver.executeScript("localStorage.setItem('velmorant-locale', 'ar'); location.reload();");
    await waitFor(async () => (await body()).startsWith("ملف الخزنة velmorant-vault.json تالف"), "the Arabic message", 60_000);
    await waitFor(async () => (await body()).includes(`\u2066${dataDir}\u2069`), "the folder, isolated, in the Arabic message", 30_000);
    expect(await driver.executeScript<string>("return getComputedStyle(document.querySelector('[data-testid=\"phase-failure-card\"] p')).direction;")).toBe("rtl");
    await saveScreenshot(driver, "vault-damaged-first-screen-ar");
    await driver.executeScript("localStorage.removeItem('velmorant-locale');");
  });
});
