// Every main screen in the real window against the stand-in wallet service, in the light and the
// dark theme: axe-core's WCAG AA check (contrast among them) on the overview, send, receive,
// activity (with events of every status hue), security, each settings tab (contacts among them)
// and the wallet list; and the receive screen at the window's minimum size, both addresses shown
// whole in English and in Arabic. Fails unless VELMORANT_DESKTOP_BINARY names the program and the
// stand-in (with --control) answers.

import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { createVerifiedWallet } from "./pages/send-form";
import { expectDrawnAsTyped } from "./pages/typed-text";
import { byButton, click } from "./pages/ui";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import {
  MINIMUM_WINDOW,
  OPENING_WINDOW,
  currentPath,
  navigateInPage,
  resizeWindow,
  saveScreenshot,
  waitUntil,
} from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Theme-Horse-Battery-4";
/** One event for each hue the activity list gives a status. */
const STATUSES = ["completed", "broadcast", "queued", "pending", "failed", "secured"] as const;
const SETTINGS_TABS = ["profile", "appearance", "security", "notifications", "contacts"] as const;

describe("every main screen in both themes", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId = "";
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const present = (selector: string) => script<boolean>("return document.querySelector(arguments[0]) !== null;", selector);

  async function open(path: string, screen: string) {
    await navigateInPage(session.driver, path);
    await waitUntil(() => present(`[data-screen="${screen}"]`), `the ${screen} screen`, 60_000);
  }

  /** A new service session in this language and theme (preferences are read once per session). */
  async function sessionIn(language: string, theme: "light" | "dark") {
    await control("preferences", { walletId, language, theme });
    await page.call("session", "resetDesktopSession");
    await page.call("session", "getDesktopSession");
    await waitUntil(
      () => script<boolean>("return document.documentElement.classList.contains(arguments[0]) && document.documentElement.lang.startsWith(arguments[1]);", theme, language.split("-")[0]),
      `the ${language} page in the ${theme} theme`,
      60_000,
    );
  }

  /** axe's findings on the page's body (sidebar, banners and screen), as "rule: node — what axe says" lines. */
  async function findings(): Promise<string[]> {
    const violations = await axeViolations(session.driver, "body");
    return violations.flatMap((v) => v.nodes.map((node, i) => `${v.id}: ${node} — ${(v.summaries?.[i] ?? "").replace(/\s+/g, " ")}`));
  }

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("screens-themes-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Theme Wallet"));
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "300000" });
    for (const [i, status] of STATUSES.entries()) {
      await control("activity", {
        walletId, id: `theme-${status}`, type: i % 2 === 0 ? "received" : "sent", direction: i % 2 === 0 ? "incoming" : "outgoing",
        status, amountSats: String(10_000 * (i + 1)), title: `Theme event ${status}`, description: "From the theme test",
      });
    }
  });

  afterAll(async () => {
    await session?.close();
  });

  it.each(["light", "dark"] as const)("passes axe's WCAG AA check on every main screen in the %s theme", async (theme) => {
    await sessionIn("en-US", theme);
    const found: Record<string, string[]> = {};
    const check = async (name: string) => {
      const lines = await findings();
      if (lines.length > 0) found[name] = lines;
      await saveScreenshot(session.driver, `theme-${theme}-${name}`);
    };

    await open("/", "dashboard");
    await waitUntil(() => present("[data-testid=activity-row]"), "the overview's activity", 60_000);
    await check("overview");
    await open("/send", "send");
    await waitUntil(() => present("[data-testid=fee-summary]"), "the fee tiers", 60_000);
    await check("send");
    await open("/receive", "receive");
    await waitUntil(async () => /^bcrt1/.test((await script<string>("return document.querySelector('[data-testid=bitcoin-address-card-field]')?.value ?? '';")) ?? ""), "the receive address", 60_000);
    await check("receive");
    await open("/activity", "activity");
    await waitUntil(async () => (await script<number>("return document.querySelectorAll('[data-activity-table] tbody[data-event-id]').length;")) >= STATUSES.length, "every event in the list", 60_000);
    await check("activity");
    await open("/security", "security");
    await check("security");
    await open("/settings", "settings");
    for (const tab of SETTINGS_TABS) {
      await session.driver.findElement(By.id(`settings-tab-${tab}`)).click();
      await waitUntil(() => script<boolean>("return document.getElementById(arguments[0])?.getAttribute('aria-selected') === 'true';", `settings-tab-${tab}`), `the ${tab} tab`);
      await check(`settings-${tab}`);
    }

    // the wallet list, after a lock
    await page.call("bridge", "lock");
    await waitUntil(async () => (await currentPath(session.driver)) === "/wallet-setup", "the wallet list after the lock", 60_000);
    await waitUntil(() => present('[data-screen="wallet-setup"]'), "the wallet setup screen", 60_000);
    await check("wallet-list");
    await page.call("bridge", "unlock", localWalletId, PASSWORD);
    await page.call("session", "getDesktopSession");
    await open("/", "dashboard");

    expect(found).toEqual({});
  });

  it("judges text on a gradient or a translucent layer against its pixels, where axe leaves it unjudged", async () => {
    await sessionIn("en-US", "dark");
    await open("/", "dashboard");
    // the dark card's gradient behind the palette's primary blue (2.5:1), then behind the lighter link colour
    await script(`const probe = document.createElement("div");
      probe.id = "contrast-probe";
      probe.style.cssText = "position: fixed; top: 40px; left: 40px; z-index: 50; padding: 16px; background: linear-gradient(145deg, #152233, #111b29 70%)";
      probe.innerHTML = '<p style="color: #1d4fd7; font-size: 16px">Manage Wallet</p><p style="background: rgba(255, 255, 255, 0.5); color: #ffffff; font-size: 16px">On a translucent layer</p>';
      document.getElementById("root").appendChild(probe);`);
    try {
      const before = await axeViolations(session.driver, "#contrast-probe");
      expect(before.map((v) => [v.id, v.nodes.length])).toEqual([["color-contrast-pixels", 2]]);
      expect(before[0]!.summaries!.join(" ")).toMatch(/contrast against the pixels behind it 2\.\d+:1, needs 4\.5:1/);
      await script(`const [link, layer] = document.querySelectorAll("#contrast-probe p");
        link.style.color = "#79b5ff"; layer.style.color = "#000000";`);
      expect(await axeViolations(session.driver, "#contrast-probe")).toEqual([]);
    } finally {
      await script(`document.getElementById("contrast-probe")?.remove();`);
    }
  });

  it("draws every address field as typed: monospace, no ligatures or contextual alternates", async () => {
    await sessionIn("en-US", "light");
    await open("/receive", "receive");
    await waitUntil(() => present("[data-testid=bitcoin-address-card-field]"), "the receive addresses", 60_000);
    await expectDrawnAsTyped(session.driver, ["[data-testid=private-address-card-field]", "[data-testid=bitcoin-address-card-field]"]);
    await open("/send", "send");
    await expectDrawnAsTyped(session.driver, ["[data-testid=recipient]"]);
    // the contact editor's two address fields
    await open("/settings", "settings");
    await session.driver.findElement(By.id("settings-tab-contacts")).click();
    await click(session.driver, byButton("Add contact"));
    await waitUntil(() => present("input[id$=-private]"), "the contact editor", 60_000);
    await expectDrawnAsTyped(session.driver, ["input[id$=-private]", "input[id$=-bitcoin]"]);
  });

  it.each([
    ["en-US", "dark"],
    ["ar", "light"],
    ["ar", "dark"],
  ] as const)("shows both receive addresses whole at the window's minimum size in %s (%s theme)", async (language, theme) => {
    await sessionIn(language, theme);
    await resizeWindow(session.driver, MINIMUM_WINDOW);
    try {
      await open("/receive", "receive");
      const account = await page.call<{ first_receive_address: string }>("bridge", "publicBitcoinAccount", "regtest");
      const privateAddress = (await page.call<{ local: { velmorant_address: string } }>("session", "getDesktopSession")).local.velmorant_address;
      await waitUntil(
        async () => (await script<string>("return document.querySelector('[data-testid=bitcoin-address-card-field]')?.value ?? '';")) === account.first_receive_address,
        "the Bitcoin address",
        60_000,
      );
      const fields = await script<Array<{ id: string; value: string; clipped: boolean; inView: boolean }>>(`
        return ['private-address-card-field', 'bitcoin-address-card-field'].map((id) => {
          const field = document.querySelector('[data-testid=' + id + ']');
          const box = field.getBoundingClientRect();
          return { id, value: field.value,
            clipped: field.scrollWidth > field.clientWidth || field.scrollHeight > field.clientHeight,
            // the field lies within the window's width: no part of it is pushed off to a side
            inView: box.left >= 0 && box.right <= document.documentElement.clientWidth };
        });`);
      expect(fields).toEqual([
        { id: "private-address-card-field", value: privateAddress, clipped: false, inView: true },
        { id: "bitcoin-address-card-field", value: account.first_receive_address, clipped: false, inView: true },
      ]);
      // nothing on the screen runs off to the side
      expect(await script<boolean>("return document.documentElement.scrollWidth <= document.documentElement.clientWidth;")).toBe(true);
      expect(await findings()).toEqual([]);
      await saveScreenshot(session.driver, `receive-minimum-${language}-${theme}`);
    } finally {
      await resizeWindow(session.driver, OPENING_WINDOW);
    }
  });
});
