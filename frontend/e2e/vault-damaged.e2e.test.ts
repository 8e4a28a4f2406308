// A vault file cut short in the real window: the program starts, the wallet list names the file,
// says nothing was changed and how to go on (in English and right to left in Arabic, in both
// themes), and the file on disk is left exactly as it was.

import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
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

describe("a damaged vault file in the window", () => {
  let session: DriverSession | undefined;
  afterAll(async () => {
    await session?.close();
  });

  it("the wallet list names the file and the way on, and the file stays as it was", async () => {
    const env = homeWithoutAnimations("vault-damaged-");
    const dataDir = join(env.XDG_DATA_HOME!, "systems.quorvast.velmorant");
    mkdirSync(dataDir, { recursive: true, mode: 0o700 });
    const vault = join(dataDir, "velmorant-vault.json");
    writeFileSync(vault, DAMAGED, { mode: 0o600 });

    const started = await startWindow(binary!, automationArgs(), env.XDG_DATA_HOME!);
    session = started.session;
    const driver = session.driver;
    await goTo(driver, "/wallet-setup");
    await visible(driver, byTestId("wallet-list"), 60_000);
    const alertText = async () => (await visible(driver, By.css('[data-testid="wallet-list"] [role="alert"]'))).getText();
    // The message points to the data folder, shown whole on its own left-to-right line under it
    // once the window has said where it is.
    const expected =
      "The vault file velmorant-vault.json is damaged, so no wallet on this computer can be opened, created or restored. " +
      "Nothing in the file was changed. To go on, move the file out of the Velmorant data folder (shown below) and keep it, " +
      "then restore each wallet from its recovery words or a backup.";
    const plainAlert = async () => (await alertText()).replace(/[\u2066-\u2069]/g, "");
    const folder = async () => {
      const [block] = await driver.findElements(By.css('[data-testid="wallet-list"] [data-testid="folder-path"]'));
      return block === undefined ? undefined : block.getText();
    };
    await waitFor(async () => (await plainAlert()) === expected && (await folder()) === dataDir, "the message with the data folder", 60_000).catch(() => undefined);
    expect(await plainAlert()).toBe(expected);
    expect(await folder()).toBe(dataDir);
    for (const theme of ["dark", "light"] as const) {
      await driver.executeScript("document.documentElement.classList.remove('light', 'dark'); document.documentElement.classList.add(arguments[0]);", theme);
      expect(await seriousViolations(driver)).toEqual([]);
      await saveScreenshot(driver, `vault-damaged-${theme}`);
    }

    await driver.executeScript("localStorage.setItem('velmorant-locale', 'ar'); location.reload();");
    await waitFor(async () => (await alertText()).startsWith("ملف الخزنة velmorant-vault.json تالف"), "the Arabic message", 60_000);
    expect(await driver.executeScript<string>("return getComputedStyle(document.querySelector('[data-testid=\"wallet-list\"]')).direction;")).toBe("rtl");
    for (const theme of ["dark", "light"] as const) {
      await driver.executeScript("document.documentElement.classList.remove('light', 'dark'); document.documentElement.classList.add(arguments[0]);", theme);
      await saveScreenshot(driver, `vault-damaged-ar-${theme}`);
    }
    await driver.executeScript("localStorage.removeItem('velmorant-locale');");
    expect(readFileSync(vault, "utf8")).toBe(DAMAGED);
  });
});
