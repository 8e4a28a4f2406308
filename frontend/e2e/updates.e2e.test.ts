// Updates in the real window: the program's own updater (HTTPS, certificate checked against a
// test authority, a manifest carrying a test minisign signature) asks a loopback update origin;
// the page shows an offered release with the floating notice, the sidebar's dot and the updates
// page, then "up to date" (no dot) and the error state after checks on demand. Each state passes
// axe-core.

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { seriousViolations } from "./axe";
import { openSession, type DriverSession } from "./driver";
import { pageModules } from "./in-page";
import { automationArgs, homeWithoutAnimations } from "./pages/window-session";
import { byButton, byHeading, byTestId, clickButton, currentPath, navigateInPage, saveScreenshot, visible, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";
import { startUpdateOrigin, type UpdateOrigin } from "./update-server";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Updates-Horse-Battery-7";

describe("updates in the window", () => {
  let session: DriverSession;
  let origin: UpdateOrigin;
  let page: ReturnType<typeof pageModules>;
  const driver = () => session.driver;

  const text = (testId: string) => waitVisible(driver(), byTestId(testId), testId).then((element) => element.getText());

  beforeAll(async () => {
    await control("reset", {});
    origin = await startUpdateOrigin();
    origin.offer({ kind: "release", version: "1.0.74", notes: "Security fixes.\nA faster start." });
    session = await openSession({
      binary: binary!,
      args: [...automationArgs(), ...origin.args],
      env: homeWithoutAnimations("updates-"),
    });
    page = pageModules(session.driver);
    await waitUntil(async () => (await page.outcome("bridge", "status")).ok, "the native bridge", 120_000);
    // A wallet with its service session, so the application's layout shows.
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Updates Wallet", PASSWORD,
    );
    await page.call("bridge", "verifyRecoveryWords", staged.wallet.wallet_id, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    await page.call("session", "getDesktopSession");
    await navigateInPage(session.driver, "/");
    await driver().executeScript("dispatchEvent(new PopStateEvent('popstate'));");
  });

  afterEach(async (context) => {
    if (context.task.result?.state === "fail") await saveScreenshot(driver(), `failed-updates-${context.task.name.replace(/\W+/g, "-")}`).catch(() => {});
  });

  afterAll(async () => {
    await session?.close();
    await origin?.close();
  });

  it("an offered release shows the notice, which leads to the updates page with the install button disabled", async () => {
    const notice = await waitVisible(driver(), byTestId("update-notice"), "the update notice", 60_000);
    expect(await notice.getText()).toContain("New update available");
    expect(await notice.getText()).toContain("Velmorant 1.0.74");
    await waitVisible(driver(), byTestId("update-dot"), "the blue dot on the sidebar's Updates entry");
    expect(await seriousViolations(driver())).toEqual([]);
    await notice.click();
    await waitUntil(async () => (await currentPath(driver())) === "/updates", "the updates route");
    await waitVisible(driver(), byHeading("Updates"), "the updates page");
    expect(await visible(driver(), byTestId("update-notice"))).toBeUndefined();

    const installed = await driver().executeAsyncScript<string>(
      "const done = arguments[arguments.length - 1]; window.__VELMORANT_HOST__.invoke('plugin:app|version', {}).then(done, () => done(''));",
    );
    expect(installed).toMatch(/^\d+\.\d+\.\d+/);
    expect(await text("installed-version")).toBe(installed);
    expect(await text("available-version")).toBe("1.0.74");
    expect(await text("update-notes")).toBe("Security fixes.\nA faster start.");
    const install = await waitVisible(driver(), byButton("Update Now"), "the install button");
    expect(await install.isEnabled()).toBe(false);
    await waitVisible(driver(), byTestId("update-notes"), "the notes");
    expect(await driver().findElement(byButton("Update Now")).getAttribute("aria-describedby")).toBe("update-pending");
    expect(await driver().executeScript<string>("return document.getElementById('update-pending').textContent")).toBe(
      "Installation is not enabled in this build.",
    );
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "updates-available");
  });

  it("a check that finds nothing newer says the version is up to date", async () => {
    origin.offer({ kind: "none" });
    const before = origin.requests();
    await clickButton(driver(), "Check for Updates");
    await waitVisible(driver(), byHeading("No updates available"), "the up-to-date state", 60_000);
    expect(origin.requests()).toBeGreaterThan(before);
    expect(await text("available-version")).toBe("Up to date");
    expect(await visible(driver(), byButton("Update Now"))).toBeUndefined();
    expect(await driver().findElements(byTestId("update-dot"))).toEqual([]);
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "updates-current");
  });

  it("a failing update origin shows the error state, and the check can be tried again", async () => {
    origin.offer({ kind: "failure" });
    await clickButton(driver(), "Check for Updates");
    await waitVisible(driver(), byHeading("Unable to check for updates"), "the error state", 60_000);
    expect(await driver().findElement(byTestId("available-version")).getText()).toBe("—");
    expect(await driver().executeScript<string>("return document.body.textContent")).toContain(
      "The update service is temporarily unavailable.",
    );
    expect(await driver().executeScript<string>("return document.body.textContent")).not.toContain("503");
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "updates-error");
    await navigateInPage(driver(), "/");
    await driver().executeScript("dispatchEvent(new PopStateEvent('popstate'));");
    expect(await visible(driver(), byTestId("update-notice"))).toBeUndefined();
  });
});
