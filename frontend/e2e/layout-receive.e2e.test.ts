// The application layout, the overview and the receive screen in the real window against the
// stand-in wallet service: every sidebar entry, the overview picking up a new event, the network
// banner for each state of the service's node, the live announcement shown and withdrawn, the
// client-owned receive address the native account derives (and the service-issued one), the
// not-found page, right-to-left layouts, and the session watcher leaving for setup after a
// native lock. Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in answers.

import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import { openSession, type DriverSession } from "./driver";
import { pageModules } from "./in-page";
import { clickButton, currentPath, navigateInPage, pageReady, saveScreenshot, waitUntil } from "./pages/window";
import { automationArgs, freshDataDir } from "./pages/window-session";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Layout-Horse-Battery-7";
const ENTRIES: Array<[string, string]> = [
  ["Overview", "/"],
  ["Send", "/send"],
  ["Receive", "/receive"],
  ["Activity", "/activity"],
  ["Security", "/security"],
  ["Settings", "/settings"],
  ["Updates", "/updates"],
];

interface Account {
  network: string;
  first_receive_address: string;
}

describe("layout, overview and receive", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let walletId = "";
  let privateAddress = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const text = (selector: string) => script<string | null>("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", selector);
  const value = (selector: string) => script<string | null>("const e = document.querySelector(arguments[0]); return e ? e.value : null;", selector);
  const onScreen = (name: string) =>
    waitUntil(() => script<boolean>(`return document.querySelector('[data-screen="${name}"]') !== null`), `the ${name} screen`);
  /** Asks the page's queries to refetch as when the window comes to the front. */
  const focusWindow = () => script("window.dispatchEvent(new Event('visibilitychange'));");

  async function open(path: string, screen: string) {
    await navigateInPage(session.driver, path);
    await onScreen(screen);
  }

  /** Ends the service session and signs in again (new preferences are read per session). */
  async function newSession() {
    await page.call("session", "resetDesktopSession");
    await page.call("session", "getDesktopSession");
  }

  beforeAll(async () => {
    await control("reset", {});
    const args = automationArgs();
    const data = freshDataDir("layout-receive-");
    session = await openSession({ binary: binary!, args, env: { ...process.env, XDG_DATA_HOME: data } });
    page = pageModules(session.driver);
    await pageReady(session.driver);
    await waitUntil(async () => (await page.call("bridge", "status")) !== null, "the page's bridge", 120_000);
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Layout Wallet", PASSWORD,
    );
    await page.call("bridge", "verifyRecoveryWords", staged.wallet.wallet_id, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    const signedIn = await page.call<{ walletId: string; local: { velmorant_address: string } }>("session", "getDesktopSession");
    walletId = signedIn.walletId;
    privateAddress = signedIn.local.velmorant_address;
    await open("/", "dashboard");
  });

  afterAll(async () => {
    await session?.close();
  });

  it("reaches every sidebar entry in order, marks only the current one, and shows the program's version", async () => {
    const labels = await script<string[]>("return [...document.querySelectorAll('.qor-neon-sidebar nav a')].map((a) => a.textContent.trim());");
    expect(labels).toEqual(ENTRIES.map(([label]) => label));
    const current = () => script<string[]>("return [...document.querySelectorAll('nav a[aria-current=page]')].map((a) => a.textContent.trim());");
    const width = () => script<string>("return document.querySelector('[data-width]').dataset.width;");
    for (const [label, path] of [...ENTRIES.slice(1), ENTRIES[0]!]) {
      await session.driver.findElement(By.xpath(`//aside//nav//a[normalize-space()="${label}"]`)).click();
      await waitUntil(async () => (await currentPath(session.driver)) === path && (await current()).join() === label, `the ${label} entry`);
      // each routed screen draws its heading inside the main column
      await waitUntil(() => script<boolean>("return document.querySelector('[data-qor-content=true] h1') !== null;"), `the ${label} screen`);
    }
    await onScreen("dashboard");
    expect(await text("[data-testid=sidebar-footer]")).toMatch(/^System Core v\d+\.\d+\.\d+ Encrypted Connection$/);
    await navigateInPage(session.driver, "/activity/analytics");
    await waitUntil(async () => (await current()).length === 0 && (await width()) === "narrow", "analytics: no entry marked, narrow");
    await navigateInPage(session.driver, "/activity/");
    await waitUntil(async () => (await width()) === "wide", "the wide activity area");
  });

  it("shows a new event on the overview at its next refresh", async () => {
    await open("/", "dashboard");
    await waitUntil(async () => (await text("[data-screen=dashboard]"))?.includes("No recent activity"), "the empty activity list");
    // the balance cards come from the wallet summary, a service read of its own beside the activity list
    await waitUntil(
      async () => (await script<number>("return document.querySelectorAll('[data-testid=balance-card]').length;")) === 3,
      "the three balance cards",
    );
    await control("activity", { walletId, id: "layout-e2e-1", type: "received", direction: "incoming", status: "completed",
      amountSats: "2500", title: "Regtest deposit", description: "From the layout test" });
    // the overview refreshes on its own, no reload (its period is checked on a test clock in the unit tests)
    const row = await waitUntil(() => text("[data-testid=activity-row]"), "the new event on the overview", 60_000);
    expect(row).toContain("Regtest deposit");
    expect(row).toContain("Completed");
    expect(row).toContain("+0.00002500 BTC");
    expect(await axeViolations(session.driver, "main")).toEqual([]);
    await saveScreenshot(session.driver, "layout-dashboard-dark");
  });

  it("shows the network banner for each state of the service's node", async () => {
    const cases: Array<[Record<string, unknown>, string | null]> = [
      [{ preset: "unavailable" }, "Bitcoin network unavailable or unverified (verification progress 50.00%). External sending is disabled."],
      [{ preset: "catching-up" }, "Bitcoin Core is catching up with Mainnet (verification progress 99.81%). External sending is disabled."],
      [{ preset: "non-production" }, "Non-production Bitcoin network: configured signet, connected signet. External Bitcoin sending is unavailable until the configured network is healthy, current, and authorized."],
      [{ preset: "mismatched" }, "Non-production Bitcoin network: configured signet, connected regtest. External Bitcoin sending is unavailable until the configured network is healthy, current, and authorized."],
      [{ preset: "mainnet" }, null],
      [{ failing: true }, "Bitcoin network status could not be verified. External Bitcoin sending is unavailable."],
      [{ preset: "healthy" }, "REGTEST — TEST BITCOIN ONLY. Client-signed External Send is available after local wallet unlock and session authorization. Regtest BTC has no monetary value."],
    ];
    for (const [state, expected] of cases) {
      await control("bitcoin-status", state);
      await focusWindow();
      await waitUntil(async () => {
        const shown = await text("[data-testid=network-banner]");
        if (shown === expected) return true;
        await focusWindow();
        return false;
      }, `the banner for ${JSON.stringify(state)}`, 60_000);
      if (state.preset === "non-production") await saveScreenshot(session.driver, "layout-network-banner");
    }
  });

  it("shows the live announcement, then withdraws it when none is live", async () => {
    const message = "Scheduled maintenance\nat 22:00 UTC";
    await control("announcement", { announcement: { version: 4, state: "live", message } });
    const shown = await waitUntil(() => text('[role=status][aria-label="Client announcement"]'), "the announcement", 60_000);
    expect(shown).toBe(message);
    expect(await script<string>("return getComputedStyle(document.querySelector('[data-testid=announcement-banner] p')).whiteSpace;")).toBe("pre-wrap");
    await saveScreenshot(session.driver, "layout-announcement");
    await control("announcement", { announcement: null });
    await waitUntil(async () => (await text("[data-testid=announcement-banner]")) === null, "the announcement to go", 60_000);
  });

  it("shows the first receive address of the wallet's own account once the service accepted it, with its QR", async () => {
    await control("bitcoin-status", { preset: "healthy" });
    const account = await page.call<Account>("bridge", "publicBitcoinAccount", "regtest");
    expect(account.first_receive_address).toMatch(/^bcrt1q/);
    await open("/receive", "receive");
    await waitUntil(async () => (await value("[data-testid=bitcoin-address-card-field]")) === account.first_receive_address, "the client-owned address");
    expect(await value("[data-testid=private-address-card-field]")).toBe(privateAddress);
    expect(privateAddress).toMatch(/^velmo1/);
    expect(await script<number>("return document.querySelectorAll('[data-testid=address-qr]').length;")).toBe(2);
    const registered = (await control("network")).accounts as Record<string, { firstReceiveAddress: string }>;
    expect(registered[walletId]?.firstReceiveAddress).toBe(account.first_receive_address);

    await session.driver.findElement(By.css("[data-testid=bitcoin-address-card-copy]")).click();
    await waitUntil(async () => (await text("[data-testid=bitcoin-address-card-copy]"))?.trim() === "Copied", "the copied mark");
    await waitUntil(async () => (await text("[data-slot=toast][data-state=open]"))?.includes("Address Copied"), "the copy toast");
    expect(await axeViolations(session.driver, "main")).toEqual([]);
    await saveScreenshot(session.driver, "receive-client-owned-dark");

    // a service without client keys issues the address itself, on the button
    await control("bitcoin-status", { preset: "legacy-custody" });
    await open("/", "dashboard");
    await open("/receive", "receive");
    // the button is enabled once the new screen has read the node's status from the service
    await clickButton(session.driver, "Generate Address");
    const issued = await waitUntil(async () => {
      const shown = await value("[data-testid=bitcoin-address-card-field]");
      return shown?.startsWith("bcrt1") ? shown : null;
    }, "the service-issued address");
    expect(issued).not.toBe(account.first_receive_address);
    await control("bitcoin-status", { preset: "healthy" });
  });

  it("shows the not-found page inside the layout", async () => {
    await open("/nowhere", "not-found");
    expect(await text("[data-screen=not-found] h1")).toBe("404 Page Not Found");
    expect(await text("[data-screen=not-found] p")).toBe("This page does not exist.");
    expect(await axeViolations(session.driver, "main")).toEqual([]);
  });

  it.each([
    ["ar", "light"],
    ["fa", "dark"],
  ])("puts the sidebar on the right in %s (%s theme), its border on the left, addresses left to right", async (language, theme) => {
    await control("preferences", { walletId, language, theme });
    await newSession();
    await open("/receive", "receive");
    await waitUntil(async () => (await script<string>("return document.documentElement.dir;")) === "rtl", "the right-to-left document");
    await waitUntil(async () => (await value("[data-testid=private-address-card-field]")) === privateAddress, "the identity address");
    await waitUntil(async () => (await value("[data-testid=bitcoin-address-card-field]"))?.startsWith("bcrt1"), "the Bitcoin address");
    const layout = await script<{ aside: DOMRect; main: DOMRect; left: string; right: string; field: string; width: number }>(`
      const aside = document.querySelector('aside.qor-neon-sidebar');
      const style = getComputedStyle(aside);
      return { aside: aside.getBoundingClientRect().toJSON(), main: document.querySelector('[data-qor-content=true]').getBoundingClientRect().toJSON(),
        left: style.borderLeftWidth, right: style.borderRightWidth, width: window.innerWidth,
        field: getComputedStyle(document.querySelector('[data-testid=private-address-card-field]')).direction };`);
    expect(layout.aside.right).toBeCloseTo(layout.width, 0);
    expect(layout.aside.left).toBeGreaterThanOrEqual(layout.main.right - 1);
    expect([layout.left, layout.right]).toEqual(["1px", "0px"]);
    expect(layout.field).toBe("ltr");
    // both addresses are shown whole: nothing scrolls out of sight, in width or height
    const clipped = await script<string[]>(`
      return ['private-address-card-field', 'bitcoin-address-card-field']
        .map((id) => document.querySelector('[data-testid=' + id + ']'))
        .filter((field) => field.scrollWidth > field.clientWidth || field.scrollHeight > field.clientHeight)
        .map((field) => field.dataset.testid);`);
    expect(clipped).toEqual([]);
    expect(await axeViolations(session.driver, "main")).toEqual([]);
    await saveScreenshot(session.driver, `receive-rtl-${language}-${theme}`);
    await open("/", "dashboard");
    expect(await axeViolations(session.driver, "main")).toEqual([]);
    await saveScreenshot(session.driver, `layout-rtl-${language}-${theme}`);
    // the not-found page in the theme, its English heading one left-to-right run, and the way back
    await open("/nowhere", "not-found");
    expect(await text("[data-screen=not-found] h1")).toBe("404 Page Not Found");
    expect(await axeViolations(session.driver, "main")).toEqual([]);
    await saveScreenshot(session.driver, `not-found-${language}-${theme}`);
    await session.driver.findElement(By.css("[data-testid=not-found-overview]")).click();
    await onScreen("dashboard");
  });

  it("leaves for wallet setup after a native lock, recording the lock for upload", async () => {
    await control("preferences", { walletId, language: "en-US", theme: "dark" });
    await newSession();
    await open("/", "dashboard");
    await page.call("bridge", "lock");
    await waitUntil(async () => (await currentPath(session.driver)) === "/wallet-setup", "the setup page after the lock", 60_000);
    const queued = await script<string>("return localStorage.getItem('velmorant.audit.queue.v1') ?? '';");
    expect(queued).toContain("WALLET_LOCKED");
  });
});
