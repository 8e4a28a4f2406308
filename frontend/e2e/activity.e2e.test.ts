// The activity log and analytics in the real window against the stand-in wallet service: server
// paging, search, the filter popover and its chips, the date picker and the filter popover by
// keyboard, the event detail and id popover, accessibility with the filter panel open, and the
// analytics of a bulk history of three years. Fails unless VELMORANT_DESKTOP_BINARY names the program
// and the stand-in (with --control) answers; see run.sh.

import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { activityScreen } from "./pages/activity-screen";
import { goTo, waitFor } from "./pages/ui";
import { reloadPage, saveScreenshot } from "./pages/window";
import { automationArgs, createVerifiedWallet, freshDataDir, startWindow } from "./pages/window-session";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Activity-Horse-Battery-7";
const EVENTS = 30;
const TXID = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";
const BULK = 12_000;
/** The bulk history's events that are completed or confirmed (every 17th is pending). */
const BULK_COUNTED = BULK - Math.ceil(BULK / 17);

const eventId = (i: number) => `e2e-activity-${String(i).padStart(2, "0")}`;

describe("activity and analytics", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let screen: ReturnType<typeof activityScreen>;
  let walletId = "";

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("activity-")));
    screen = activityScreen(session.driver);
    const created = await createVerifiedWallet(page, PASSWORD, "Activity Wallet");
    walletId = created.walletId;

    // Thirty events a minute apart, the newest last; every fifth one failed, amounts of i × 1000 sats.
    // All on one local day (the date tests pick today), also when the run is just past midnight.
    const now = Math.max(Date.now(), new Date().setHours(0, 0, 0, 0) + (EVENTS + 1) * 60_000);
    for (let i = 1; i <= EVENTS; i += 1) {
      const incoming = i % 2 === 0;
      await control("activity", {
        walletId,
        id: eventId(i),
        type: incoming ? "received" : "sent",
        direction: incoming ? "incoming" : "outgoing",
        transactionType: i % 3 === 0 ? "private" : "external-bitcoin",
        status: i % 5 === 0 ? "failed" : "completed",
        amountSats: i === 5 ? "-2500" : String(incoming ? i * 1000 : -i * 1000),
        createdAt: new Date(now - (EVENTS + 1 - i) * 60_000).toISOString(),
        title: i === 5 ? "Coffee" : i === 7 ? "REGTEST DEPOSIT" : `Event ${i}`,
        description: i === 5 ? `TXID ${TXID} · Recipient: bcrt1qcoffee · 3 confirmations` : `Note ${i}`,
      });
    }
    // A fresh sign-in, then the activity page inside the layout.
    await page.call("session", "resetDesktopSession");
    await page.call("bridge", "lock");
    await page.call("bridge", "unlock", created.localWalletId, PASSWORD);
    await page.call("session", "getDesktopSession");
    await goTo(session.driver, "/activity");
    try {
      await screen.waitCounter("Showing 1–25 of 30");
    } catch (failure) {
      await saveScreenshot(session.driver, "activity-start-failure");
      console.log(await session.driver.executeScript("return location.pathname + ' | ' + document.body.innerText.slice(0, 2000)"));
      throw failure;
    }
  });

  afterAll(async () => {
    await session?.close();
  });

  it("pages on the server: 25 rows, then 10 rows a page out of server pages of 50", async () => {
    expect(await screen.rowIds()).toEqual(Array.from({ length: 25 }, (_, k) => eventId(EVENTS - k)));
    expect(await screen.pageText()).toBe("1 / 2");
    await screen.click("Next page");
    await screen.waitCounter("Showing 26–30 of 30");
    expect(await screen.rowIds()).toEqual([5, 4, 3, 2, 1].map(eventId));

    // A change of rows per page returns to page 1.
    await screen.choose("Rows per page", "10");
    await screen.waitCounter("Showing 1–10 of 30");
    await screen.click("Next page");
    await screen.click("Next page");
    await screen.waitCounter("Showing 21–30 of 30");
    expect(await screen.pageText()).toBe("3 / 3");
    expect(await screen.rowIds()).toEqual([10, 9, 8, 7, 6, 5, 4, 3, 2, 1].map(eventId));
    // The service's English title, localized.
    expect(await session.driver.executeScript<string>(
      "return document.querySelector('tbody[data-event-id=\"e2e-activity-07\"] button').textContent",
    )).toBe("Regtest deposit");
    const asked = await session.driver.executeScript<string[]>(
      "return performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.includes('/api/activity?'))",
    );
    expect(asked.some((url) => url.includes("pageSize=50"))).toBe(true);
    expect(asked.some((url) => /pageSize=10\b/.test(url))).toBe(false);
    expect(await session.driver.executeScript<boolean>("return document.querySelector('[aria-label=\"Next page\"]').disabled")).toBe(true);
    await saveScreenshot(session.driver, "activity-log");
    await screen.choose("Rows per page", "25");
    await screen.waitCounter("Showing 1–25 of 30");
  });

  it("searches, filters with chips, and clears", async () => {
    await screen.type("Search events…", "coffee");
    await screen.waitCounter("Showing 1–1 of 1");
    expect(await screen.rowIds()).toEqual([eventId(5)]);
    await screen.type("Search events…", "");
    await screen.waitCounter("Showing 1–25 of 30");

    await screen.click("Filters");
    await waitFor(() => screen.popoverOpen(), "the filter panel");
    await screen.click("Status");
    await screen.choose("Status", "Failed");
    await screen.waitCounter("Showing 1–6 of 6");
    await screen.click("Amount");
    await screen.click("BTC");
    await screen.choose("Amount", "At least");
    await screen.type("At least", "0.0001");
    await screen.waitCounter("Showing 1–5 of 5");
    expect(await screen.chips()).toEqual(["At least 10,000 sats", "Status: Failed"]);
    expect(await screen.filterCount()).toBe("2");
    expect(await screen.rowIds()).toEqual([30, 25, 20, 15, 10].map(eventId));

    // With the panel open the page and the panel pass axe-core.
    expect(await axeViolations(session.driver, "[data-screen=activity]")).toEqual([]);
    expect(await axeViolations(session.driver, "[data-slot=popover-content]")).toEqual([]);
    await saveScreenshot(session.driver, "activity-filters");

    await screen.escape();
    await waitFor(async () => !(await screen.popoverOpen()), "the panel to close");
    await screen.waitFocus("Filters");

    await screen.click("Remove filter: Status: Failed");
    await screen.waitCounter("Showing 1–21 of 21");
    expect(await screen.chips()).toEqual(["At least 10,000 sats"]);
    await screen.click("Clear all");
    await screen.waitCounter("Showing 1–25 of 30");
    expect(await screen.chips()).toEqual([]);
  });

  it("works the filter popover and the date picker by keyboard; Escape closes each and focus returns", async () => {
    const filters = await screen.element(screen.byName("Filters"), "the Filters button");
    await session.driver.executeScript("arguments[0].focus()", filters);
    await screen.press(Key.ENTER);
    await waitFor(() => screen.popoverOpen(), "the filter panel");
    // The criteria are a vertical tab list: arrows move between them. The tab
    // list moves focus in a task after the key, so wait for it to land.
    await session.driver.executeScript("document.querySelector('[role=tab]').focus()");
    await screen.waitFocus(/^Date range$/);
    await screen.press(Key.ARROW_DOWN);
    await screen.waitFocus(/^Amount$/);
    await screen.press(Key.ARROW_UP);
    await screen.waitFocus(/^Date range$/);

    await screen.choose("Date range", "Custom range");
    const from = await screen.element(screen.byName("From"), "the From button");
    await session.driver.executeScript("arguments[0].focus()", from);
    await screen.press(Key.ENTER);
    await waitFor(async () => (await screen.popoverCount()) === 2, "the calendar");
    await waitFor(async () => (await session.driver.executeScript<boolean>("return document.activeElement?.closest('[data-slot=calendar]') != null")) || null, "focus in the calendar");
    await screen.press(Key.ENTER);
    await waitFor(async () => (await screen.popoverCount()) === 1, "the calendar to close");
    await screen.waitFocus(/^From: /);
    await waitFor(async () => /^.+ - \.\.\.$/.test((await screen.chips())[0] ?? ""), "the custom range chip");
    await screen.waitCounter("Showing 1–25 of 30");

    const to = await screen.element(screen.byName("To"), "the To button");
    await session.driver.executeScript("arguments[0].focus()", to);
    await screen.press(Key.ENTER);
    await waitFor(async () => (await screen.popoverCount()) === 2, "the second calendar");
    expect(await axeViolations(session.driver, "[data-slot=calendar]")).toEqual([]);
    await screen.escape();
    await waitFor(async () => (await screen.popoverCount()) === 1, "the calendar to close on Escape");
    await screen.waitFocus(/^To$/);

    await screen.escape();
    await waitFor(async () => !(await screen.popoverOpen()), "the panel to close on Escape");
    await screen.waitFocus("Filters");
    await screen.click("Clear all");
    await screen.waitCounter("Showing 1–25 of 30");
  });

  it("expands an event with its parsed description and shows its id in a popover", async () => {
    await screen.click("Next page");
    await screen.waitCounter("Showing 26–30 of 30");
    await screen.click("Coffee");
    const detail = await session.driver.executeScript<string>("return document.querySelector('[id^=activity-detail-]').textContent");
    expect(detail).toContain(`Transaction ID${TXID}`);
    expect(detail).toContain("Recipient:bcrt1qcoffee");
    expect(detail).toContain("Confirmations:3");
    expect(await session.driver.executeScript<string>(
      "return document.querySelector('tbody[data-event-id=\"e2e-activity-05\"] td:last-child').textContent",
    )).toContain("-0.00002500 BTC");
    expect(await session.driver.executeScript<string>(
      "return document.querySelector('tbody[data-event-id=\"e2e-activity-04\"] td:last-child').textContent",
    )).toContain("+0.00004000 BTC");

    await screen.click(`Event ID: ${eventId(5)}`);
    const shown = await waitFor(() => session.driver.executeScript<string | null>("return document.querySelector('[data-event-id]:not(tbody)')?.textContent ?? null"), "the id popover");
    expect(shown).toBe(eventId(5));
    expect(await axeViolations(session.driver, "[data-slot=popover-content]")).toEqual([]);
    await screen.escape();
    await waitFor(async () => !(await screen.popoverOpen()), "the id popover to close");
    await screen.waitFocus(`Event ID: ${eventId(5)}`);
  });

  it("charts a bulk history of three years by UTC year, with the omitted records counted", async () => {
    await control("activity/bulk", { walletId, count: BULK, years: 3 });
    await screen.click("View Activity Analytics");
    await waitFor(() => session.driver.executeScript<boolean>("return document.querySelector('[data-summary]') !== null"), "the analytics summary", 60_000);
    await screen.click("Year");
    const year = new Date().getUTCFullYear();
    await waitFor(async () => {
      const keys = await session.driver.executeScript<string[]>("return [...document.querySelectorAll('[data-slot-key]')].map((g) => g.dataset.slotKey)");
      return keys.join() === [year - 3, year - 2, year - 1, year].map(String).join() || null;
    }, "four year bars");
    const count = await session.driver.executeScript<string>("return document.querySelector('[data-summary-card=count] dd').textContent");
    expect(count).toBe(BULK_COUNTED.toLocaleString("en-US"));
    // The thirty test events carry no asset: the completed or confirmed transfers among them are omitted.
    const omitted = await session.driver.executeScript<string>("return document.querySelector('[data-omitted]').textContent");
    expect(omitted).toMatch(/\(24\)$/);
    expect(await session.driver.executeScript<boolean>(
      "return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Earlier').disabled",
    )).toBe(true);
    expect(await session.driver.executeScript<boolean>("return document.querySelector('[data-distribution]') !== null")).toBe(true);
    const box = await session.driver.executeScript<{ width: number; height: number }>(
      "const r = document.querySelector('[data-analytics-chart]').getBoundingClientRect(); return { width: r.width, height: r.height };",
    );
    expect(box.width).toBeGreaterThanOrEqual(680);
    expect(box.width / box.height).toBeCloseTo(990 / 288, 1);
    expect(await axeViolations(session.driver, "[data-screen=analytics]")).toEqual([]);
    await saveScreenshot(session.driver, "analytics-year");

    await screen.click("Day");
    await waitFor(async () => (await session.driver.executeScript<number>("return document.querySelectorAll('[data-slot-key]').length")) === new Date().getUTCHours() + 1 || null, "today's hours");
    await screen.click("Earlier");
    await waitFor(async () => (await session.driver.executeScript<number>("return document.querySelectorAll('[data-slot-key]').length")) === 24 || null, "yesterday's 24 hours");
  });

  it("reads right to left in Arabic in the light theme, the chart and amounts still left to right", async () => {
    const driver = session.driver;
    await control("preferences", { walletId, theme: "light" });
    await driver.executeScript("localStorage.setItem('velmorant-locale', 'ar')");
    await reloadPage(driver);
    await goTo(driver, "/activity/analytics");
    await waitFor(() => driver.executeScript<boolean>("return document.querySelector('[data-summary]') !== null"), "the analytics summary", 60_000);
    await waitFor(() => driver.executeScript<boolean>("return document.documentElement.classList.contains('light')"), "the light theme");
    expect(await driver.executeScript<string>("return document.documentElement.dir")).toBe("rtl");
    // The earliest slot is drawn on the left.
    const [first, last] = await driver.executeScript<[number, number]>(
      "const s = [...document.querySelectorAll('[data-slot-key]')]; return [s[0].getBoundingClientRect().left, s[s.length - 1].getBoundingClientRect().left];",
    );
    expect(first).toBeLessThan(last);
    expect(await axeViolations(driver, "[data-screen=analytics]")).toEqual([]);
    await saveScreenshot(driver, "analytics-ar-light");

    await goTo(driver, "/activity");
    await waitFor(() => driver.executeScript<boolean>("return document.querySelector('[data-activity-table]') !== null"), "the activity table");
    expect(await driver.executeScript<string>(
      "return getComputedStyle(document.querySelector('[data-activity-table] td:last-child .technical-value')).direction",
    )).toBe("ltr");
    expect(await axeViolations(driver, "[data-screen=activity]")).toEqual([]);
    await saveScreenshot(driver, "activity-ar-light");
  });
});
