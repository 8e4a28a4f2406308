// The settings and security pages in the real window against the stand-in wallet service: every
// tab by keyboard, the "never" auto-lock policy through its dialog (a wrong password, then with an
// authenticator code) and back to a timed value, the profile name with a second factor, the
// authenticator's rotation, regeneration and disabling through the code dialog, theme and language
// saved and read back after a reload, the interface scale, and "Lock and Disconnect"; axe on both
// pages, every tab and each dialog, and right-to-left screenshots. Fails unless
// VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers; see run.sh.

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import { openSession, type DriverSession } from "./driver";
import { pageModules } from "./in-page";
import { erase } from "./pages/ui";
import { ARTIFACTS_DIR, navigateInPage, pageReady, saveScreenshot, waitUntil } from "./pages/window";
import { automationArgs, freshDataDir } from "./pages/window-session";
import { control, desktopBinary, requireStandin, totpCode } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Settings-Horse-Battery-7";
const TABS = ["profile", "appearance", "security", "notifications", "contacts"] as const;
const PROFILE_NAME = "Zoë Wallet";

interface Status {
  state: string;
  auto_lock_policy: string;
}

describe("settings and security pages", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let walletId = "";
  let secret = "";
  let backupCodes: string[] = [];
  let lastStep = -1;

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const byId = (id: string) => By.id(id);
  const find = (locator: By) => waitUntil(async () => {
    const [element] = await session.driver.findElements(locator);
    return element !== undefined && (await element.isDisplayed()) ? element : undefined;
  }, `${locator}`);
  const activeId = () => script<string>("return document.activeElement ? document.activeElement.id : ''");
  const press = (...keys: string[]) => session.driver.actions().sendKeys(...keys).perform();
  const status = () => page.call<Status>("bridge", "status");
  const xpathButton = (name: string) => By.xpath(`//button[normalize-space(.)=${JSON.stringify(name)}]`);

  async function screenshot(name: string) {
    mkdirSync(ARTIFACTS_DIR, { recursive: true });
    writeFileSync(join(ARTIFACTS_DIR, name), Buffer.from(await session.driver.takeScreenshot(), "base64"));
  }

  /** The page's own content (the shell's viewport settings are not this page's) or one dialog. */
  async function noViolations(selector = "main") {
    expect(await axeViolations(session.driver, selector)).toEqual([]);
  }

  /** A code the stand-in has not seen yet: the current step, else the next one (it accepts one ahead). */
  async function freshTotp(): Promise<string> {
    for (;;) {
      const now = Date.now();
      const step = Math.floor(now / 30_000);
      if (step > lastStep) {
        lastStep = step;
        return totpCode(secret, now);
      }
      if (step + 1 > lastStep) {
        lastStep = step + 1;
        return totpCode(secret, now + 30_000);
      }
      await waitUntil(async () => Math.floor(Date.now() / 30_000) > step || undefined, "the next authenticator step", 60_000);
    }
  }

  /** Picks an option the way the page hears a choice: the select's value, then its change event. */
  async function choose(select: WebElement, value: string) {
    await script(
      "arguments[0].focus(); arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('change', { bubbles: true }));",
      select,
      value,
    );
    // "never" only opens its dialog: the select keeps the native policy.
    if (value === "never") return;
    await waitUntil(async () => (await select.getAttribute("value")) === value || undefined, `the select to show ${value}`);
  }

  async function openSettings(tab: (typeof TABS)[number] = "profile") {
    await navigateInPage(session.driver, "/settings");
    await script("dispatchEvent(new PopStateEvent('popstate'))");
    // The page may still be rebuilt as the session settles after a first navigation: the tab is
    // found again (and chosen again, which is harmless) until it shows as selected.
    await waitUntil(async () => {
      const button = await find(byId(`settings-tab-${tab}`));
      if ((await button.getAttribute("aria-selected")) === "true") return true;
      await button.click();
      return (await button.getAttribute("aria-selected")) === "true" || undefined;
    }, `the ${tab} tab`);
  }

  /** Reads the backup codes the panel shows, confirms they were kept and closes the list. */
  async function takeBackupCodes() {
    const listed = await waitUntil(async () => {
      const items = await session.driver.findElements(By.css("ul[dir=ltr] li"));
      return items.length === 10 ? Promise.all(items.map((item) => item.getText())) : undefined;
    }, "the backup codes");
    backupCodes = listed.map((code) => code.trim());
    await (await find(By.xpath("//label[input[@type='checkbox']]/input"))).click();
    await (await find(xpathButton("Done"))).click();
    await waitUntil(async () => (await session.driver.findElements(By.css("ul[dir=ltr] li"))).length === 0 || undefined, "the codes put away");
  }

  const savesDone = () =>
    waitUntil(async () => (await script<boolean>("return document.querySelector('[data-testid=saving-preferences]') === null")) || undefined, "the saves");

  async function typeInto(id: string, text: string) {
    const field = await find(byId(id));
    await erase(session.driver, field);
    await field.sendKeys(text);
  }

  beforeAll(async () => {
    await control("reset", {});
    const args = automationArgs();
    const data = freshDataDir("settings-security-");
    session = await openSession({ binary: binary!, args, env: { ...process.env, XDG_DATA_HOME: data } });
    page = pageModules(session.driver);
    await pageReady(session.driver);
    await waitUntil(async () => (await page.call("bridge", "status")) !== undefined, "the page's bridge");
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Settings Wallet", PASSWORD,
    );
    await page.call("bridge", "verifyRecoveryWords", staged.wallet.wallet_id, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    walletId = (await page.call<{ walletId: string }>("session", "getDesktopSession")).walletId;
  });

  afterEach(async (context) => {
    if (context.task.result?.state === "fail") {
      await saveScreenshot(session.driver, `failed-settings-${context.task.name.replace(/\W+/g, "-").slice(0, 60)}`).catch(() => {});
    }
  });

  afterAll(async () => {
    await session?.close();
  });

  it("reaches every tab and its first control by keyboard, with no accessibility violation", async () => {
    await openSettings("profile");
    await find(byId("settings-tab-profile"));
    await script("document.getElementById('settings-tab-profile').focus()");
    expect(await script<number>("return document.querySelectorAll('[role=tab][tabindex=\"0\"]').length")).toBe(1);
    for (const [index, tab] of TABS.entries()) {
      await waitUntil(async () => (await activeId()) === `settings-tab-${tab}` || undefined, `focus on the ${tab} tab`);
      await waitUntil(async () => (await script<boolean>(`return document.getElementById('settings-panel-${tab}-first') !== null`)) || undefined, `the ${tab} panel`);
      await noViolations();
      await press(Key.TAB);
      expect(await activeId()).toBe(`settings-panel-${tab}-first`);
      await script(`document.getElementById('settings-tab-${tab}').focus()`);
      if (index < TABS.length - 1) await press(index % 2 === 0 ? Key.ARROW_DOWN : Key.ARROW_RIGHT);
    }
    await press(Key.ARROW_DOWN);
    await waitUntil(async () => (await activeId()) === "settings-tab-profile" || undefined, "wrapping to the first tab");
    await press(Key.END);
    await waitUntil(async () => (await activeId()) === "settings-tab-contacts" || undefined, "End");
    await press(Key.HOME);
    await waitUntil(async () => (await activeId()) === "settings-tab-profile" || undefined, "Home");
    await press(Key.ARROW_UP);
    await waitUntil(async () => (await activeId()) === "settings-tab-contacts" || undefined, "wrapping to the last tab");
    await press(Key.ARROW_LEFT);
    await waitUntil(async () => (await activeId()) === "settings-tab-notifications" || undefined, "Left");
  });

  it("shows the posture of the unlocked wallet on the security page", async () => {
    await navigateInPage(session.driver, "/security");
    await script("dispatchEvent(new PopStateEvent('popstate'))");
    const server = await find(By.css("[data-testid=server-status]"));
    await waitUntil(async () => (await server.getText()) === "Authenticated session" || undefined, "the authenticated session");
    expect(await (await find(By.css("[data-testid=two-factor-state]"))).getText()).toBe("Not enabled");
    const trigger = await find(byId("advanced-security-trigger"));
    expect(await trigger.getAttribute("aria-expanded")).toBe("false");
    await trigger.click();
    expect(await trigger.getAttribute("aria-expanded")).toBe("true");
    await noViolations();
    await screenshot("security-page.png");
  });

  it("refuses \"never\" for a wrong password, and Escape cancels the dialog", async () => {
    await openSettings("security");
    const select = await find(byId("settings-panel-security-first"));
    expect(await select.getAttribute("value")).toBe("15m");
    await choose(select, "never");
    await typeInto("auto-lock-never-password", "not-the-password");
    await (await find(xpathButton("Authorize"))).click();
    const alert = await find(By.css("[data-testid=auto-lock-never-dialog] [role=alert]"));
    await waitUntil(async () => (await alert.getText()).includes("Incorrect password") || undefined, "the incorrect-password alert");
    await find(byId("auto-lock-never-password"));
    await noViolations("[data-testid=auto-lock-never-dialog]");
    await press(Key.ESCAPE);
    await waitUntil(async () => (await session.driver.findElements(By.css("[data-testid=auto-lock-never-dialog]"))).length === 0 || undefined, "the dialog to close");
    expect((await status()).auto_lock_policy).toBe("15m");
    expect(await (await find(byId("settings-panel-security-first"))).getAttribute("value")).toBe("15m");
    // The wrong password started the core's lockout (a second after a first failure), during which
    // even the right one is answered "blocked". The next test types the right one: wait until the
    // core serves protected reads again.
    await waitUntil(async () => (await page.outcome("contacts", "loadContactBook", walletId)).ok || undefined, "the end of the password lockout");
  });

  it("authorizes \"never\" after a refusal, comes back to a timed value, and settles an uncertain outcome", async () => {
    const enrolled = await control("totp", { walletId, enrolled: true });
    secret = enrolled.secret as string;
    backupCodes = enrolled.backupCodes as string[];
    await openSettings("security");
    await choose(await find(byId("settings-panel-security-first")), "never");
    const dialog = "[data-testid=auto-lock-never-dialog]";
    const codeField = `${dialog} input[autocomplete=one-time-code]`;

    // The service refuses once: the dialog says so and asks again with a fresh challenge.
    await control("protected-settings", { route: "auto-lock/authorize-never", mode: "reject" });
    await typeInto("auto-lock-never-password", PASSWORD);
    const code = await freshTotp();
    await (await find(By.css(codeField))).sendKeys(code);
    await screenshot("auto-lock-never-dialog.png");
    await (await find(xpathButton("Authorize"))).click();
    const alert = await find(By.css(`${dialog} [role=alert]`));
    await waitUntil(async () => (await alert.getText()).includes("Authorization failed or expired") || undefined, "the refusal");

    // The refused request used no code: the same one passes now.
    await typeInto("auto-lock-never-password", PASSWORD);
    await (await find(By.css(codeField))).sendKeys(code);
    await (await find(xpathButton("Authorize"))).click();
    await waitUntil(async () => (await session.driver.findElements(By.css(dialog))).length === 0 || undefined, "the dialog to close", 60_000);
    expect((await status()).auto_lock_policy).toBe("never");
    await waitUntil(async () => (await (await find(byId("settings-panel-security-first"))).getAttribute("value")) === "never" || undefined, "the select to show never");

    await choose(await find(byId("settings-panel-security-first")), "1h");
    await waitUntil(async () => (await status()).auto_lock_policy === "1h" || undefined, "the native 1h policy");
    await savesDone();
    expect(await script<number>("return document.querySelectorAll('[data-screen=settings] [role=alert]').length")).toBe(0);

    // The signed policy does not arrive: the outcome is uncertain, the page says the setting was not
    // saved, and the stored "never" is brought to the native side once the service answers again.
    await control("protected-settings", { route: "auto-lock/signed-policy", mode: "stall" });
    await choose(await find(byId("settings-panel-security-first")), "never");
    await typeInto("auto-lock-never-password", PASSWORD);
    await (await find(By.xpath(`//button[@aria-pressed][normalize-space(.)="Use a backup code"]`))).click();
    await (await find(By.css(codeField))).sendKeys(backupCodes.shift()!);
    await (await find(xpathButton("Authorize"))).click();
    await waitUntil(async () => (await session.driver.findElements(By.css(dialog))).length === 0 || undefined, "the dialog to end", 60_000);
    await find(By.xpath(`//*[@role="alert"][normalize-space(.)="Auto-lock setting not saved"]`));
    await waitUntil(async () => (await status()).auto_lock_policy === "never" || undefined, "the stored never applied", 60_000);

    await choose(await find(byId("settings-panel-security-first")), "30m");
    await waitUntil(async () => (await status()).auto_lock_policy === "30m" || undefined, "the native 30m policy");
    await savesDone();
  });

  it("changes the profile name with a backup code and the wallet list shows it", async () => {
    await openSettings("profile");
    await (await find(By.css("button[aria-label='Change display name']"))).click();
    const dialog = "[data-testid=profile-name-dialog]";
    await find(By.css(dialog));
    await typeInto("profile-name-input", PROFILE_NAME);
    await (await find(xpathButton("Save"))).click();
    await find(By.css(`${dialog} [aria-pressed]`));
    await (await find(By.xpath(`//button[@aria-pressed][normalize-space(.)="Use a backup code"]`))).click();
    await typeInto("profile-name-password", PASSWORD);
    await (await find(By.css(`${dialog} input[autocomplete=one-time-code]`))).sendKeys(backupCodes.shift()!);
    await noViolations(dialog);
    await (await find(xpathButton("Authorize & save"))).click();
    await waitUntil(async () => (await session.driver.findElements(By.css(dialog))).length === 0 || undefined, "the dialog to close", 60_000);
    const field = await find(byId("settings-panel-profile-first"));
    await waitUntil(async () => (await field.getAttribute("value")) === PROFILE_NAME || undefined, "the stored name");
    await find(By.xpath(`//*[@role="status"][normalize-space(.)="Display name updated."]`));
    const wallets = await page.call<Array<{ wallet_name: string }>>("bridge", "list");
    expect(wallets.map((w) => w.wallet_name)).toContain(PROFILE_NAME);
    expect(await control(`profile-name?walletId=${walletId}`)).toEqual({ name: PROFILE_NAME, revision: "1" });
  });

  it("rotates, regenerates and disables the authenticator through the code dialog", async () => {
    await openSettings("security");
    const codeDialog = "dialog.qor-code-dialog[open]";
    const codeField = `${codeDialog} input`;
    const closed = () => waitUntil(async () => (await session.driver.findElements(By.css(codeDialog))).length === 0 || undefined, "the code dialog to close");

    await (await find(xpathButton("Rotate authenticator"))).click();
    await (await find(By.css(codeField))).sendKeys(await freshTotp());
    await noViolations(codeDialog);
    await (await find(By.css(`${codeDialog} button[type=submit]`))).click();
    await closed();
    const key = await find(By.css("code[dir=ltr]"));
    secret = (await key.getText()).trim();
    lastStep = -1;
    const confirm = await find(By.css("input[aria-labelledby=authenticator-new-key-title]"));
    await confirm.sendKeys(await freshTotp());
    await (await find(xpathButton("Confirm new code"))).click();
    await takeBackupCodes();

    await (await find(xpathButton("Regenerate backup codes"))).click();
    await (await find(By.css(codeField))).sendKeys(backupCodes.shift()!);
    await (await find(By.css(`${codeDialog} button[type=submit]`))).click();
    await closed();
    await takeBackupCodes();

    await (await find(xpathButton("Disable authenticator"))).click();
    await find(By.css(codeField));
    await press(Key.ESCAPE);
    await closed();
    expect((await control("state")).wallets).toContainEqual(expect.objectContaining({ walletId, totpEnabled: true }));

    await (await find(xpathButton("Disable authenticator"))).click();
    await (await find(By.css(codeField))).sendKeys(backupCodes.shift()!);
    await (await find(By.css(`${codeDialog} button[type=submit]`))).click();
    await closed();
    await waitUntil(async () => ((await control("state")).wallets as Array<{ walletId: string; totpEnabled: boolean }>)
      .some((w) => w.walletId === walletId && !w.totpEnabled) || undefined, "the authenticator disabled");
  });

  it("saves theme and language, shows them again after a reload, and lays the pages out right to left", async () => {
    await openSettings("appearance");
    await choose(await find(byId("settings-panel-appearance-first")), "light");
    await waitUntil(async () => (await script<string>("return document.documentElement.style.colorScheme")) === "light" || undefined, "the light theme");
    await choose(await find(byId("settings-language")), "fa");
    await waitUntil(async () => (await script<string>("return document.documentElement.dir")) === "rtl" || undefined, "right to left");
    await savesDone();

    await session.driver.navigate().refresh();
    await pageReady(session.driver);
    await openSettings("appearance");
    await waitUntil(async () => (await script<string>("return document.documentElement.lang")) === "fa" || undefined, "the stored language");
    expect(await script<string>("return document.documentElement.style.colorScheme")).toBe("light");
    expect(await (await find(byId("settings-panel-appearance-first"))).getAttribute("value")).toBe("light");
    await noViolations();
    await screenshot("settings-appearance-fa.png");
    await openSettings("profile");
    await screenshot("settings-profile-fa.png");
    await openSettings("security");
    await screenshot("settings-security-fa.png");
    await navigateInPage(session.driver, "/security");
    await script("dispatchEvent(new PopStateEvent('popstate'))");
    await find(By.css("[data-testid=server-status]"));
    await screenshot("security-fa.png");

    await openSettings("appearance");
    await choose(await find(byId("settings-language")), "en-US");
    await choose(await find(byId("settings-panel-appearance-first")), "dark");
    await waitUntil(async () => (await script<string>("return document.documentElement.dir")) === "ltr" || undefined, "left to right");
    await waitUntil(async () => (await script<string>("return document.documentElement.style.colorScheme")) === "dark" || undefined, "the dark theme");
  });

  it("scales the interface to 75 % and back", async () => {
    await openSettings("appearance");
    const width = () => script<number>("return window.innerWidth");
    const before = await width();
    await find(byId("velmorant-interface-scale"));
    await script("document.getElementById('velmorant-interface-scale').focus()");
    await press(Key.HOME);
    await waitUntil(async () => (await script<string>("return document.querySelector('output.qor-scale-value').textContent")) === "75%" || undefined, "75 %");
    await waitUntil(async () => (await width()) > before * 1.2 || undefined, "the zoomed-out window");
    // The scale is stored once the native side answers, which may come after the zoom has taken effect.
    await waitUntil(async () => (await script<string | null>("return localStorage.getItem('velmorant.interface-scale.v1')")) === "75" || undefined, "the stored 75 %");
    await screenshot("scale-75.png");
    await press(Key.ARROW_RIGHT, Key.ARROW_RIGHT);
    await waitUntil(async () => (await script<string>("return document.querySelector('output.qor-scale-value').textContent")) === "85%" || undefined, "85 %");
    await script("document.querySelector('.qor-scale-reset').focus()");
    await press(Key.ENTER);
    await waitUntil(async () => (await script<string>("return document.querySelector('output.qor-scale-value').textContent")) === "100%" || undefined, "100 %");
    await waitUntil(async () => Math.abs((await width()) - before) <= 2 || undefined, "the window at 100 %");
  });

  it("locks and disconnects from the profile tab", async () => {
    await openSettings("profile");
    await (await find(xpathButton("Lock and Disconnect"))).sendKeys(Key.ENTER);
    await waitUntil(async () => (await script<string>("return location.pathname")).startsWith("/wallet-setup") || undefined, "the wallet setup page");
    expect((await status()).state).toBe("LOCKED");
    // The wallet list shows the wallet under the name the service granted.
    await (await find(By.xpath(`//*[self::button or self::a][contains(normalize-space(.), "Open Existing Wallet")]`))).click();
    await waitUntil(async () => (await script<string[]>(
      "return [...document.querySelectorAll('[data-testid=wallet-card] h3')].map((e) => e.textContent)",
    )).includes(PROFILE_NAME) || undefined, "the wallet list with the profile name");
    await screenshot("wallet-list-after-disconnect.png");
  });
});
