// The authenticator's enrolment from the security page, given as a person gives it: native X
// clicks and keys (xdotool) on the real window. "Enable Authenticator", "Set up Authenticator",
// the setup key shown and copied, the first code typed and sent with Enter at once, the codes
// ticked as saved and "Continue to wallet": the wallet opens, with no error on the way. While the
// steps run, the enrolment card never moves: a line that comes and goes below its button has its
// room kept; and a user who reaches "Continue to wallet" after the enrolment's session lapsed is
// asked for a code and then enters the wallet. The window runs on one core beside a busy loop, as on a loaded machine.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { type BusyLoop, laneCore, pinToCore, processTree, startBusyLoop } from "./pages/crowded-core";
import { type ProgramWindow, type ScreenMap, focusWindow, mapPageToScreen, programWindow } from "./pages/native-input";
import { nativeClick, nativeKeys } from "./pages/native-pointer";
import { byButton, byHeading } from "./pages/ui";
import { automationArgs, createVerifiedWallet, freshDataDir, startWindow } from "./pages/window-session";
import { byTestId, currentPath, navigateInPage, reloadPage, saveScreenshot, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin, totpCode } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Native-Authenticator-Horse-7";

/**
 * Records the enrolment card's top edge on every frame (and every change of the page) while it is
 * shown: the distinct tops seen, rounded to the pixel.
 */
const WATCH_CARD = `
const tops = (window.__velmorantCardTops = new Set());
const read = () => {
  const card = document.querySelector('[data-slot=authenticator-panel] section');
  if (card !== null) tops.add(Math.round(card.getBoundingClientRect().top));
};
new MutationObserver(read).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
const frame = () => { read(); requestAnimationFrame(frame); };
frame();
`;

describe("authenticator enrolment with native input, from the security page to the wallet", () => {
  let session: DriverSession;
  let win: ProgramWindow;
  let map: ScreenMap;
  let busy: BusyLoop | undefined;
  let page: ReturnType<typeof pageModules>;

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary, automationArgs(), freshDataDir("authenticator-native-")));
    await createVerifiedWallet(page, PASSWORD, "Native Authenticator Wallet");
    win = await programWindow(session.pid!);
    await focusWindow(win);
    const core = laneCore();
    busy = startBusyLoop(core);
    await pinToCore(processTree(session.pid!), core);
  });

  afterAll(async () => {
    busy?.stop();
    await session?.close();
  });

  const click = async (locator: By, what: string) => {
    const element = await waitVisible(session.driver, locator, what, 120_000);
    await waitUntil(async () => (await element.isEnabled()) || undefined, `${what} enabled`, 120_000);
    await nativeClick(session.driver, map, element, what);
  };

  /** Security, Enable Authenticator, Set up, the key shown and copied, the first code with Enter, the tick: the key. */
  const enrolToTheTick = async (): Promise<string> => {
    const { driver } = session;
    await navigateInPage(driver, "/security");
    await driver.executeScript("dispatchEvent(new PopStateEvent('popstate'))");
    await waitVisible(driver, By.xpath("//a[normalize-space()='Enable Authenticator']"), "Enable Authenticator", 120_000);
    map = await mapPageToScreen(driver, win);
    await click(By.xpath("//a[normalize-space()='Enable Authenticator']"), "Enable Authenticator");
    await click(byButton("Set up Authenticator"), "Set up Authenticator");
    await waitVisible(driver, byHeading("Authenticator Enrollment"), "the enrolment card", 120_000);
    await click(byButton("Can't scan? Show setup key"), "Show setup key");
    const key = (await (await waitVisible(driver, byTestId("setup-key"), "the setup key")).getText()).trim();
    await click(byButton("Copy"), "Copy");
    await waitVisible(driver, byButton("Copied"), "the copied mark");

    const field = await waitVisible(driver, By.css('[data-slot=authenticator-panel] input[autocomplete="one-time-code"]'), "the code field");
    await nativeClick(driver, map, field, "the code field");
    await nativeKeys(totpCode(key, Date.now()), "Return");
    await waitVisible(driver, By.xpath("//*[normalize-space()='Authenticator verified successfully']"), "the success line", 120_000);

    await driver.executeScript(WATCH_CARD);
    await click(By.xpath('//label[normalize-space(.)="I saved these codes securely."]/input'), "the saved tick");
    await waitUntil(async () => (await driver.executeScript<boolean>(
      'return document.querySelector(\'[data-slot=authenticator-panel] input[type=checkbox]\').checked;')) || undefined, "the tick");
    return key;
  };

  /** "Continue to wallet", then where it led: the wallet, or the alert it showed. */
  const continueToWallet = async (evidence: string): Promise<string> => {
    const { driver } = session;
    await click(byButton("Continue to wallet"), "Continue to wallet");
    const outcome = await waitUntil(async () => {
      if ((await currentPath(driver)) === "/") return "the wallet";
      const alerts = await driver.executeScript<string[]>(
        "return [...document.querySelectorAll('[data-slot=authenticator-panel] [role=alert]')].map((e) => e.textContent);");
      return alerts.length > 0 ? `the alert "${alerts.join(" ")}"` : undefined;
    }, "the wallet or an alert after Continue", 180_000);
    if (outcome !== "the wallet") await saveScreenshot(driver, evidence);
    return outcome;
  };

  it("enrols, continues to the wallet and keeps the card still", async () => {
    const { driver } = session;
    await enrolToTheTick();
    expect(await continueToWallet("authenticator-native-continue")).toBe("the wallet");
    const tops = await driver.executeScript<number[]>("return [...window.__velmorantCardTops];");
    expect(tops, "the enrolment card's top edge while ticking and continuing").toHaveLength(1);
    expect((await control("state")).wallets).toContainEqual(expect.objectContaining({ totpEnabled: true }));
  });

  // The session the enrolment ran in is usable for a limited time after its sign-in (14.5 min): a
  // user who reaches "Continue to wallet" later meets a new sign-in, which the service now refuses
  // without a code. The session is dropped here to stand for that wait (the page then signs in
  // anew the same way).
  it("after the enrolment's session is gone, asks for a code and then opens the wallet", async () => {
    const { driver } = session;
    // a second wallet, without an authenticator, on a page loaded anew for it
    await page.call("session", "resetDesktopSession");
    await createVerifiedWallet(page, PASSWORD, "Native Authenticator Wallet Two");
    await reloadPage(driver);
    await focusWindow(win);
    const key = await enrolToTheTick();
    await page.call("session", "resetDesktopSession");
    await click(byButton("Continue to wallet"), "Continue to wallet");
    const form = await waitUntil(async () => {
      const text = await driver.executeScript<string>("return document.querySelector('[data-slot=authenticator-panel]')?.textContent ?? '';");
      return text.includes("Authenticator Verification") || text.includes("could not") ? text : undefined;
    }, "the verification form or a failure", 180_000).catch(async (error: unknown) => {
      await saveScreenshot(driver, "authenticator-native-lapsed");
      const shown = await driver.executeScript<string>("return location.pathname + ': ' + document.body.innerText.slice(0, 400);");
      throw new Error(`${String(error)}; the page shows ${shown}`);
    });
    if (!form.includes("Authenticator Verification")) await saveScreenshot(driver, "authenticator-native-lapsed");
    expect(form).toContain("Authenticator verification is required before wallet access.");
    const field = await waitVisible(driver, By.css('form[role=dialog] input[autocomplete="one-time-code"]'), "the verification code field");
    await nativeClick(driver, map, field, "the verification code field");
    // the code of the next period: the one just used is spent
    await nativeKeys(totpCode(key, Date.now() + 30_000), "Return");
    await waitVisible(driver, byButton("Continue to wallet"), "Continue after the code", 120_000);
    expect(await continueToWallet("authenticator-native-lapsed-continue")).toBe("the wallet");
  });
});
