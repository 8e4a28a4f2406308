// The translated screens in the real window: in German, Russian, Arabic, Persian and Japanese (the
// longest words, Cyrillic, right to left, CJK) no control's text overflows its box on the setup
// menu, the overview, the send form and the settings page; screenshots of those screens in Arabic,
// Persian and Japanese are kept as artifacts. The locale is the one stored on the device, chosen as a user's earlier choice.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSession, type DriverSession } from "./driver";
import { pageModules } from "./in-page";
import { navigateInPage, saveScreenshot, waitUntil } from "./pages/window";
import { automationArgs, homeWithoutAnimations } from "./pages/window-session";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Locale-Horse-Battery-5";

/** Controls and headings whose text is wider than their box, as "tag: text" lines. */
const OVERFLOWING = `
const selector = "button, a, [role=button], [role=tab], [role=combobox], label, input, select, textarea, h1, h2, h3";
return [...document.querySelectorAll(selector)]
  .filter((element) => element.getClientRects().length > 0 && element.clientWidth > 0)
  .filter((element) => getComputedStyle(element).visibility !== "hidden")
  .filter((element) => element.scrollWidth > element.clientWidth + 1)
  .map((element) => element.tagName.toLowerCase() + ": " + (element.textContent || element.getAttribute("placeholder") || "").trim().slice(0, 80));
`;

/** The locales whose screens are kept as screenshots. */
const SHOWN = new Set(["ar", "fa", "ja"]);

const SCREENS = [
  { name: "overview", path: "/" },
  { name: "send", path: "/send" },
  { name: "settings", path: "/settings" },
] as const;

describe("translated screens in the window", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  /** The wallet the screens are shown with, created by the second test. */
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);

  /** The page has booted (animations are off here, so no intro plays) and shows a screen. */
  const booted = () =>
    waitUntil(
      async () => (await script<boolean>("return document.querySelector('#root main, #root nav, [data-testid=setup-menu]') !== null;")) || undefined,
      "the page to boot",
      60_000,
    );

  /** Stores the locale as the device's choice and reloads, then waits until the page shows it. */
  async function useLocale(locale: string): Promise<void> {
    await script("localStorage.setItem('velmorant-locale', arguments[0]); window.__beforeReload = true; location.reload();", locale);
    await waitUntil(async () => (await script<boolean>("return window.__beforeReload !== true;")) || undefined, "the new document");
    await booted();
    await waitUntil(async () => (await script<string>("return document.documentElement.lang;")) === locale, `the page in ${locale}`);
  }

  /** The screen at the path, once its main content has drawn and the locale's texts are in place. */
  async function open(path: string): Promise<void> {
    await navigateInPage(session.driver, path);
    await script("dispatchEvent(new PopStateEvent('popstate'));");
    await waitUntil(async () => (await script<string>("return location.pathname;")) === path, `the path ${path}`);
    await waitUntil(
      async () => (await script<boolean>("return document.querySelector('main, [data-testid=setup-menu]') !== null;")) || undefined,
      `the screen at ${path}`,
    );
  }

  const overflowing = () => script<string[]>(OVERFLOWING);

  beforeAll(async () => {
    await control("reset", {});
    session = await openSession({ binary: binary!, args: automationArgs(), env: homeWithoutAnimations("locale-layout-") });
    page = pageModules(session.driver);
    await booted();
  });

  afterAll(async () => {
    await session?.close();
  });

  it.each([["de"], ["ru"], ["ar"], ["fa"], ["ja"]])("the setup menu in %s: every control holds its text", async (locale) => {
    await useLocale(locale);
    await waitUntil(async () => (await script<boolean>("return document.querySelector('[data-testid=setup-menu] h2') !== null;")) || undefined, "the setup menu");
    // The menu speaks the locale, not English.
    expect(await script<string>("return document.querySelector('[data-testid=setup-menu]').textContent;")).not.toContain("Create New Wallet");
    expect(await overflowing()).toEqual([]);
    if (locale === "ar" || locale === "fa") expect(await script<string>("return document.documentElement.dir;")).toBe("rtl");
    if (SHOWN.has(locale)) await saveScreenshot(session.driver, `locale-${locale}-setup-menu`);
  });

  it("the overview, send form and settings in de, ru, ar, fa and ja: every control holds its text", async () => {
    await waitUntil(async () => {
      try {
        await page.call("bridge", "status");
        return true;
      } catch {
        return undefined;
      }
    }, "the page's bridge", 120_000);
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Locale Wallet", PASSWORD,
    );
    await page.call("bridge", "verifyRecoveryWords", staged.wallet.wallet_id, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    walletId = staged.wallet.wallet_id;
    await page.call("session", "getDesktopSession");

    const found: Record<string, string[]> = {};
    for (const locale of ["de", "ru", "ar", "fa", "ja"]) {
      await useLocale(locale);
      // A reload starts a new page: unlock and sign in again.
      await page.call("bridge", "lock").catch(() => undefined);
      await page.call("bridge", "unlock", walletId, PASSWORD);
      await page.call("session", "getDesktopSession");
      for (const screen of SCREENS) {
        await open(screen.path);
        const over = await overflowing();
        if (over.length > 0) found[`${locale} ${screen.name}`] = over;
        if (SHOWN.has(locale)) await saveScreenshot(session.driver, `locale-${locale}-${screen.name}`);
      }
    }
    expect(found).toEqual({});
  });

  it("an English service announcement in the Arabic overview reads left to right, its full stop at its end", async () => {
    await useLocale("ar");
    // A reload starts a new page: unlock and sign in again.
    await page.call("bridge", "lock").catch(() => undefined);
    await page.call("bridge", "unlock", walletId, PASSWORD);
    await page.call("session", "getDesktopSession");
    await open("/");
    const message = "Scheduled maintenance tonight. Payments may be delayed.";
    await control("announcement", { announcement: { version: 7, state: "live", message } });
    try {
      await waitUntil(
        async () => (await script<string | null>("return document.querySelector('[data-testid=announcement-banner] p')?.textContent ?? null;")) === message || undefined,
        "the announcement",
        60_000,
      );
      expect(await script<string>("return document.documentElement.dir;")).toBe("rtl");
      expect(await script<string>("return getComputedStyle(document.querySelector('[data-testid=announcement-banner] p')).direction;")).toBe("ltr");
      await saveScreenshot(session.driver, "locale-ar-english-announcement");
    } finally {
      await control("announcement", { announcement: null });
    }
  });
});
