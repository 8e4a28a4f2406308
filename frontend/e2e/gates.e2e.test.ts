// The shell's gates in the real window against the stand-in service: no wallet leads to setup, a
// blocked region shows the restricted screen until released, a security hold shows the hold screen
// until released, a failed sign-in shows the failure card. Each screen passes axe-core, is usable
// by keyboard, and is written right to left in Arabic and Persian. Fails unless
// VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { By } from "selenium-webdriver";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { seriousViolations } from "./axe";
import { openSession, type DriverSession } from "./driver";
import { pageModules } from "./in-page";
import { failureCard, holdScreen, restrictedScreen } from "./pages/gates";
import { automationArgs } from "./pages/window-session";
import {
  TEXT_HUGS_RIGHT,
  byButton,
  byHeading,
  clickButton,
  byScreen,
  byTestId,
  currentPath,
  navigateInPage,
  pageReady,
  reloadPage,
  saveScreenshot,
  tabOrder,
  waitUntil,
  waitVisible,
} from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Gates-Horse-Battery-42";

describe("gates in the real window", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let serviceWalletId = "";
  let identityKey = "";

  const driver = () => session.driver;

  async function setLocale(locale: string | null) {
    await driver().executeScript(
      "if (arguments[0] === null) localStorage.removeItem('velmorant-locale'); else localStorage.setItem('velmorant-locale', arguments[0]);",
      locale,
    );
  }

  async function expectRightToLeft(selector: string, name: string) {
    const element = await waitVisible(driver(), By.css(selector), selector);
    expect(await element.getAttribute("dir")).toBe("rtl");
    const heading = await element.findElement(By.css("h1"));
    const rect = await driver().executeScript<{ rightGap: number; leftGap: number; direction: string }>(TEXT_HUGS_RIGHT, heading);
    expect(rect.direction).toBe("rtl");
    expect(Math.abs(rect.rightGap)).toBeLessThan(2);
    expect(rect.leftGap).toBeGreaterThan(2);
    await saveScreenshot(driver(), name);
  }

  beforeAll(async () => {
    await control("reset", {});
    const args = automationArgs();
    session = await openSession({ binary: binary!, args });
    page = pageModules(session.driver);
    await pageReady(session.driver);
    await waitUntil(async () => (await page.outcome("bridge", "status")).ok, "the native bridge", 120_000);
  });

  afterEach(async (context) => {
    if (context.task.result?.state === "fail") await saveScreenshot(driver(), `failed-${context.task.name.replace(/\W+/g, "-")}`).catch(() => {});
  });

  afterAll(async () => {
    await control("region", { code: null }).catch(() => {});
    await session?.close();
  });

  it("sends a window without wallets to the setup page", async () => {
    await waitUntil(async () => (await currentPath(driver())) === "/wallet-setup", "the setup route");
    await waitVisible(driver(), byScreen("wallet-setup"), "the setup page");
  });

  it.each([
    ["UK_REGION_BLOCKED", "Regional access restricted", "Velmorant services are not currently available in your jurisdiction."],
    ["VPN_PROXY_BLOCKED", "Connection restricted", "Access is not available through your current connection."],
    ["VPN_STATUS_UNVERIFIED", "Service temporarily unavailable", "Secure access verification is currently unavailable. Please try again shortly."],
  ])("%s shows the restricted screen", async (code, title, body) => {
    await control("region", { code });
    await reloadPage(driver());
    const screen = restrictedScreen(driver());
    await screen.shows(title);
    expect(await driver().findElement(byTestId("restricted-screen")).getText()).toContain(body);
  });

  it("refuses a malformed region reply and shows the service texts", async () => {
    await control("region", { code: null, invalid: true });
    await reloadPage(driver());
    await restrictedScreen(driver()).shows("Service temporarily unavailable");
    await control("region", { code: null });
  });

  it("the restricted screen passes axe-core, works by keyboard and opens its options", async () => {
    await control("region", { code: "UK_REGION_BLOCKED" });
    await reloadPage(driver());
    const screen = restrictedScreen(driver());
    const heading = await screen.shows("Regional access restricted");
    expect(await seriousViolations(driver())).toEqual([]);
    expect(await tabOrder(driver(), heading, 2)).toEqual(["Try again", "Wallet options"]);
    await screen.toggleOptions();
    await waitVisible(driver(), byTestId("wallet-options-panel"), "the options panel");
    await screen.toggleOptions("Close wallet options");
    await saveScreenshot(driver(), "restricted-screen");
  });

  it.each(["ar", "fa"])("the restricted screen is written right to left in %s", async (locale) => {
    await setLocale(locale);
    try {
      await reloadPage(driver());
      await waitUntil(async () => (await driver().executeScript<string>("return document.documentElement.dir;")) === "rtl", "rtl");
      await expectRightToLeft('[data-testid="restricted-screen"]', `restricted-screen-${locale}`);
    } finally {
      await setLocale(null);
    }
  });

  it("shows the content again once the region is released", async () => {
    await reloadPage(driver());
    const screen = restrictedScreen(driver());
    await screen.shows("Regional access restricted");
    await control("region", { code: null });
    await screen.retry();
    await screen.gone();
    await waitVisible(driver(), byScreen("wallet-setup"), "the setup page");
  });

  it("opens the overview for an unlocked wallet", async () => {
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Gates Wallet", PASSWORD,
    );
    await page.call("bridge", "verifyRecoveryWords", staged.wallet.wallet_id, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    const signedIn = await page.call<{ walletId: string; local: { wallet_identity_public_key: string } }>("session", "getDesktopSession");
    serviceWalletId = signedIn.walletId;
    identityKey = signedIn.local.wallet_identity_public_key;
    await navigateInPage(driver(), "/");
    await waitVisible(driver(), byScreen("dashboard"), "the overview");
    await navigateInPage(driver(), "/Send/");
    await waitVisible(driver(), byScreen("send"), "the send page");
    // A reload on a nested path finds the page's assets (they are addressed from the root).
    await reloadPage(driver());
    await waitVisible(driver(), byScreen("send"), "the send page after a reload on a nested path", 60_000);
    await navigateInPage(driver(), "/send");
  });

  it("shows the hold screen for a hold switched on the service, and leaves it after release", async () => {
    await control("hold", { walletId: serviceWalletId, held: true });
    await driver().executeScript("window.dispatchEvent(new Event('focus'));");
    const screen = holdScreen(driver());
    const heading = await screen.shows();
    expect(await seriousViolations(driver())).toEqual([]);
    expect(await tabOrder(driver(), heading, 2)).toEqual(["Try again", "Manage native wallet vault"]);
    await saveScreenshot(driver(), "hold-screen");

    await control("hold", { walletId: serviceWalletId, held: false });
    await screen.retry();
    await screen.gone();
    await waitVisible(driver(), byScreen("send"), "the send page again");
  });

  it.each(["ar", "fa"])("the hold screen speaks the wallet's last language %s right to left", async (locale) => {
    await control("hold", { walletId: serviceWalletId, held: true });
    await driver().executeScript("window.dispatchEvent(new Event('focus'));");
    await holdScreen(driver()).shows();
    // The language last used with this wallet, as the page keeps it while a full session lasts.
    await driver().executeScript("localStorage.setItem(arguments[0], arguments[1]);", `velmorant:hold-locale:v1:${identityKey}`, locale);
    await reloadPage(driver());
    await waitVisible(driver(), byTestId("security-hold-screen"), "the hold screen", 60_000);
    await expectRightToLeft('[data-testid="security-hold-screen"]', `hold-screen-${locale}`);
    // The buttons stay in the interface's language.
    await waitVisible(driver(), byButton("Manage native wallet vault"), "the English vault button");
    await control("hold", { walletId: serviceWalletId, held: false });
    await holdScreen(driver()).retry();
    await holdScreen(driver()).gone();
  });

  it("shows the failure card when the service fails the sign-in", async () => {
    await navigateInPage(driver(), "/");
    await waitVisible(driver(), byScreen("dashboard"), "the overview");
    // The layout's screens keep asking the service on their own, so only the sign-in's challenge
    // is failed, every time, until switched off: both the overview's new sign-in after the reset
    // and the one the gate waits for on the next route fail.
    await control("fail-next", { mode: "500", path: "/api/auth/challenge", persist: true });
    await page.call("session", "resetDesktopSession");
    await navigateInPage(driver(), "/receive");
    await failureCard(driver()).shows("Service temporarily unavailable");
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "failure-card");
    await control("fail-next", { mode: "off" });
    await clickButton(driver(), "Try again");
    await waitVisible(driver(), byScreen("receive"), "the receive page");
    expect(await driver().findElements(byHeading("Service temporarily unavailable"))).toHaveLength(0);
  });
});
