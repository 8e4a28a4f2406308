// The terms gate in the real window: a fresh profile sees the agreement before anything else;
// Decline closes the window and records nothing; the screen passes axe-core in English, Persian
// (right to left) and Chinese, and opens in German for a reader whose interface is German; an acceptance
// of the earlier agreement asks again; choosing another language after reaching the end disables Accept
// until that text is read; accepting records the choice, and the next start goes straight on.

import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";
import { seriousViolations } from "./axe";
import { openSession, programRunning, type DriverSession } from "./driver";
import { termsScreen, termsState } from "./pages/terms-screen";
import { automationArgs, freshDataDir, writeGtkSettings } from "./pages/window-session";
import { byScreen, saveScreenshot, waitUntil, waitVisible } from "./pages/window";
import { desktopBinary } from "./standin";

const binary = desktopBinary();
// A test that starts its program twice: two program starts and an exit, each with its own hang limit.
const RESTART_TEST_MS = 600_000;
const ACCEPTANCE_KEY = "velmorant:licence:explicit-consent:v2";
const VERSION = "1.3";
// An acceptance of the 1.2 agreement's English text, as that version stored it.
const ACCEPTED_1_2 = {
  version: "1.2",
  language: "en-US",
  contentSha256: "c78e9f07b1db4982c60d20ec06d72989887c375d084aca1907ccbe3eb83e48d0",
  acceptedAt: "2026-12-16T12:00:00.000Z",
  action: "ACCEPT",
};

describe("terms gate in the window", () => {
  let session: DriverSession | undefined;
  let home = "";
  const driver = () => session!.driver;

  async function start() {
    const args = automationArgs();
    session = await openSession({
      binary: binary!,
      args,
      env: { ...process.env, XDG_DATA_HOME: join(home, "data"), XDG_CONFIG_HOME: join(home, "config") },
      acceptTerms: false,
    });
  }

  async function stop() {
    await session?.close();
    session = undefined;
  }

  const storedAcceptance = () => driver().executeScript<string | null>("return localStorage.getItem(arguments[0]);", ACCEPTANCE_KEY);

  /** Every test starts on a fresh profile of its own, the terms not yet accepted. */
  beforeEach(async () => {
    await stop();
    home = freshDataDir("terms-");
    // Animations off: the page prefers reduced motion and skips the start intro.
    writeGtkSettings(join(home, "config"), false);
    await start();
  });

  afterEach(async (context) => {
    if (context.task.result?.state === "fail" && session !== undefined) {
      await saveScreenshot(driver(), `failed-terms-${context.task.name.replace(/\W+/g, "-")}`).catch(() => {});
    }
  });

  afterAll(async () => {
    await stop();
  });

  it("a fresh profile sees the terms; Decline closes the window and records nothing", async () => {
    expect(await termsState(driver())).toBe("required");
    const screen = termsScreen(driver());
    expect((await screen.labels()).title).toBe("Velmorant Wallet Terms of Service");
    expect(await screen.acceptEnabled()).toBe(false);
    await screen.decline();
    await waitUntil(async () => !programRunning(binary!, join(home, "data")), "the program to end", 120_000);
    await stop();

    await start();
    expect(await termsState(driver())).toBe("required");
    expect(await storedAcceptance()).toBeNull();
  });

  it("passes axe-core in English, Persian (right to left) and Chinese", async () => {
    const screen = termsScreen(driver());
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "terms-en-US-dark");
    await driver().executeScript("document.documentElement.classList.remove('dark'); document.documentElement.classList.add('light');");
    await saveScreenshot(driver(), "terms-en-US-light");
    await driver().executeScript("document.documentElement.classList.remove('light'); document.documentElement.classList.add('dark');");

    await screen.choose("fa");
    const text = await screen.text();
    expect(await text.getAttribute("dir")).toBe("rtl");
    expect(await driver().executeScript<string>("return getComputedStyle(arguments[0]).direction;", text)).toBe("rtl");
    expect((await screen.labels()).accept).toBe("می‌پذیرم");
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "terms-fa");

    await screen.choose("zh-CN");
    expect((await screen.labels()).title).toBe("VELMORANT WALLET 服务条款");
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "terms-zh-CN");
  });

  it("a reader whose interface is German meets the agreement in German", async () => {
    await driver().executeScript("localStorage.setItem('velmorant-locale', 'de'); location.reload();");
    await waitUntil(async () => (await termsState(driver())) === "required" || undefined, "the terms after the reload");
    const screen = termsScreen(driver());
    await waitUntil(async () => (await screen.labels()).title === "Nutzungsbedingungen von VELMORANT WALLET" || undefined, "the German agreement");
    expect((await screen.labels()).accept).toBe("AKZEPTIEREN");
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "terms-de");
  });

  it("an acceptance of the 1.2 agreement asks again for the current one", async () => {
    await driver().executeScript(
      "localStorage.setItem(arguments[0], arguments[1]); window.__velmorantBeforeReload = true; location.reload();",
      ACCEPTANCE_KEY,
      JSON.stringify(ACCEPTED_1_2),
    );
    // the new document, not the one the reload is leaving (a busy machine may still show it)
    await waitUntil(async () => (await driver().executeScript<boolean>("return window.__velmorantBeforeReload !== true;")) || undefined, "the new document");
    await waitUntil(async () => (await termsState(driver())) === "required" || undefined, "the terms after the reload");
    expect(await storedAcceptance()).toBe(JSON.stringify(ACCEPTED_1_2));
    const gate = await waitVisible(driver(), By.css('[data-testid="terms-gate"]'), "the terms gate");
    expect(await gate.getText()).toContain(`Version ${VERSION}`);
    expect(await termsScreen(driver()).acceptEnabled()).toBe(false);
  });

  it("choosing French after reaching the end disables Accept until the French text is read; accepted, a restart goes straight on", async () => {
    const screen = termsScreen(driver());
    await screen.choose("en-US");
    await screen.readToEnd();
    await waitUntil(() => screen.acceptEnabled(), "Accept to be enabled");
    await screen.choose("fr");
    expect((await screen.labels()).accept).toBe("ACCEPTER");
    expect(await screen.acceptEnabled()).toBe(false);
    expect(await driver().executeScript<number>("return arguments[0].scrollTop;", await screen.text())).toBe(0);
    await screen.readToEnd();
    await screen.accept();
    const stored = JSON.parse((await storedAcceptance())!);
    expect(Object.keys(stored)).toEqual(["version", "language", "contentSha256", "acceptedAt", "action"]);
    expect(stored).toMatchObject({ version: VERSION, language: "fr", action: "ACCEPT" });
    expect(stored.contentSha256).toMatch(/^[0-9a-f]{64}$/);
    await waitVisible(driver(), byScreen("wallet-setup"), "the setup page");

    await stop();
    await waitUntil(async () => !programRunning(binary!, join(home, "data")), "the program to end", 120_000);
    await start();
    expect(await termsState(driver())).toBe("absent");
    await waitVisible(driver(), byScreen("wallet-setup"), "the setup page");
    expect(await driver().findElements(By.css('[data-testid="terms-gate"]'))).toEqual([]);
  }, RESTART_TEST_MS);
});
