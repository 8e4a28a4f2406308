// The setup cards with a keyboard's and a mouse's own events (XTest, through xdotool) on the real
// window: restoring the words of a wallet already on this device is refused, and the card keeps
// the 24 words and both passwords as typed and says, in the page's language, that the wallet is
// already here and where to open it; and "Generate Wallet" stays where it was while "Passwords do
// not match" comes and goes as the confirmation is typed.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { type ProgramWindow, type ScreenMap, focusWindow, mapPageToScreen, programWindow } from "./pages/native-input";
import { nativeClick, nativeType, recordedTops, watchTops } from "./pages/native-pointer";
import { byButton } from "./pages/ui";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { navigateInPage, reloadPage, saveScreenshot, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Native-Refusal-Horse-7";
const NEW_PASSWORD = "Another-Staple-Horse-9";
const ALREADY_HERE =
  "This wallet is already on this device, so it is not restored a second time. Open it with “Open Existing Wallet” and its vault password; if it does not open, the reason and the way on are shown there.";

describe("setup cards with native input", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let win: ProgramWindow;
  let map: ScreenMap;
  let words: string[] = [];

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary, automationArgs(), freshDataDir("setup-refusal-")));
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Already Here", PASSWORD,
    );
    words = staged.recovery_words;
    await page.call("bridge", "verifyRecoveryWords", staged.wallet.wallet_id, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    await page.call("session", "resetDesktopSession");
    await page.call("bridge", "lock");
    win = await programWindow(session.pid!);
    await focusWindow(win);
  });

  afterAll(async () => {
    await session?.close();
  });

  const openCard = async (title: string) => {
    const { driver } = session;
    await navigateInPage(driver, "/wallet-setup");
    await driver.executeScript("dispatchEvent(new PopStateEvent('popstate'))");
    // from another card of the page, its own way back to the menu
    const [back] = await driver.findElements(By.css(".qor-setup-back"));
    if (back !== undefined && (await back.isDisplayed())) await nativeClick(driver, map, back, "back to the menu");
    const menuButton = await waitVisible(driver, byButton(title), `the menu's "${title}"`, 120_000);
    map = await mapPageToScreen(driver, win);
    await nativeClick(driver, map, menuButton, title);
  };

  const clickField = async (id: string) => {
    const field = await waitVisible(session.driver, By.id(id), id, 60_000);
    await nativeClick(session.driver, map, field, id);
    return field;
  };

  const value = (id: string) => session.driver.executeScript<string>("return document.getElementById(arguments[0]).value;", id);

  /** Opens the restore card, types the words and both passwords as a person does, submits, and answers the refusal's text. */
  const refusedRestore = async (card: string, button: string, shot: string) => {
    const { driver } = session;
    await openCard(card);
    await clickField("restore-phrase");
    await nativeType(words.join(" "));
    await clickField("restore-pwd");
    await nativeType(NEW_PASSWORD);
    await clickField("restore-pwd-confirm");
    await nativeType(NEW_PASSWORD);
    const submit = await waitVisible(driver, By.css("button.qor-generate-wallet"), button);
    await waitUntil(async () => (await submit.isEnabled()) || undefined, `${button} enabled`, 60_000);
    await nativeClick(driver, map, submit, button);
    const alert = await waitUntil(async () => {
      const [element] = await driver.findElements(By.css("[role=alert]"));
      return element !== undefined ? element.getText() : undefined;
    }, "the refusal", 120_000);
    await saveScreenshot(driver, shot);
    return alert;
  };

  it("keeps the 24 words and both passwords of a refused restore and says the wallet is already here", async () => {
    const { driver } = session;
    expect(words).toHaveLength(24);
    const alert = await refusedRestore("Restore Wallet", "Continue securely", "setup-refusal-restore");
    expect(alert).toBe(ALREADY_HERE);
    expect((await value("restore-phrase")).trim().split(/\s+/)).toEqual(words);
    expect((await value("restore-pwd")).length).toBe(NEW_PASSWORD.length);
    expect(await value("restore-pwd")).toBe(NEW_PASSWORD);
    expect(await value("restore-pwd-confirm")).toBe(NEW_PASSWORD);
    expect(await driver.executeScript<boolean>("return document.querySelector('button.qor-generate-wallet').disabled;")).toBe(false);
  });

  it("keeps Generate Wallet still while the mismatch line comes and goes", async () => {
    const { driver } = session;
    await openCard("Create New Wallet");
    await clickField("create-pwd");
    await nativeType(NEW_PASSWORD);
    await waitUntil(async () => (await value("create-pwd")) === NEW_PASSWORD || undefined, "the password typed");
    await watchTops(driver, "button.qor-generate-wallet");
    await clickField("create-pwd-confirm");
    // the mismatch line comes with the first key and goes with the last one
    await nativeType(NEW_PASSWORD.slice(0, 6));
    await waitVisible(driver, By.xpath("//*[normalize-space()='Passwords do not match']"), "the mismatch line");
    await nativeType(NEW_PASSWORD.slice(6));
    await waitUntil(async () => (await value("create-pwd-confirm")) === NEW_PASSWORD || undefined, "the confirmation typed");
    await waitUntil(async () => (await driver.findElements(By.xpath("//*[normalize-space()='Passwords do not match']"))).length === 0 || undefined,
      "the mismatch line gone");
    expect(await recordedTops(driver), "the top edges of Generate Wallet while the confirmation was typed").toHaveLength(1);
    await saveScreenshot(driver, "setup-refusal-create");
  });

  it("says the refusal in Arabic, right to left, and keeps the words (light theme)", async () => {
    const { driver } = session;
    await driver.executeScript("localStorage.setItem('velmorant-locale', 'ar');");
    await reloadPage(driver);
    await waitUntil(async () => (await driver.executeScript<string>("return document.documentElement.dir;")) === "rtl" || undefined, "right to left");
    await driver.executeScript("document.documentElement.classList.remove('dark'); document.documentElement.classList.add('light'); document.documentElement.style.colorScheme = 'light';");
    const open = await waitUntil(async () => {
      const titles = await driver.executeScript<string[]>(
        "return [...document.querySelectorAll('[data-testid=setup-menu] h2 button')].map((b) => b.textContent);");
      return titles.length >= 3 ? titles : undefined;
    }, "the menu in Arabic", 120_000);
    const alert = await refusedRestore(open[open.length - 2]!, "the restore button", "setup-refusal-restore-ar-light");
    expect(alert).toMatch(/^هذه المحفظة موجودة على هذا الجهاز بالفعل/);
    expect((await value("restore-phrase")).trim().split(/\s+/)).toEqual(words);
    expect(await value("restore-pwd")).toBe(NEW_PASSWORD);
  });
});
