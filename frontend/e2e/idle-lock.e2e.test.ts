// The native idle lock in the real window: a test build started with --test-idle-seconds=3
// locks an unlocked wallet after three idle seconds; the page unmounts everything (a half-typed
// field with it), shows the modal dialog with "OK" focused, keeps focus inside it, and Enter
// leads to the setup page; a payment typed into the send form is taken up again after the unlock
// of the same wallet. Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in
// (with --control) answers.

import { By, Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { seriousViolations } from "./axe";
import { openSession, type DriverSession } from "./driver";
import { pageModules } from "./in-page";
import { idleDialog } from "./pages/gates";
import { byScreen, currentPath, focusedText, navigateInPage, pageReady, saveScreenshot, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";
import { createVerifiedWallet, sendForm } from "./pages/send-form";
import { setupScreen } from "./pages/setup-screen";
import { walletScreens } from "./pages/wallet-screens";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Idle-Horse-Battery-314";
const IDLE_SECONDS = 3;

// A field typed into but never sent, placed inside the routed screen so it lives and dies with it.
const PLACE_FIELD = `
const screen = document.querySelector('[data-screen="send"]');
const input = document.createElement("input");
input.setAttribute("aria-label", "Amount");
input.id = "half-typed";
screen.appendChild(input);
`;

describe("idle lock in the real window", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  const driver = () => session.driver;

  beforeAll(async () => {
    await control("reset", {});
    session = await openSession({ binary: binary!, args: ["--automation", `--test-idle-seconds=${IDLE_SECONDS}`] });
    page = pageModules(session.driver);
    await pageReady(session.driver);
    await waitUntil(async () => (await page.outcome("bridge", "status")).ok, "the native bridge", 120_000);
  });

  afterAll(async () => {
    await session?.close();
  });

  it("locks an idle wallet, drops the half-typed field and leads to the setup page", async () => {
    // Three idle seconds are short: until the field is typed into, the set-up keeps the wallet
    // active the way the page's own input would.
    let keepAlive = true;
    const heartbeats = (async () => {
      while (keepAlive) {
        await page.outcome("bridge", "activityHeartbeat");
        await new Promise((r) => setTimeout(r, 500));
      }
    })();
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Idle Wallet", PASSWORD,
    );
    await page.call("bridge", "verifyRecoveryWords", staged.wallet.wallet_id, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    await page.call("session", "getDesktopSession");
    await navigateInPage(driver(), "/send");
    await waitVisible(driver(), byScreen("send"), "the send page");
    await driver().executeScript(PLACE_FIELD);
    await driver().findElement(By.id("half-typed")).sendKeys("0.00");
    keepAlive = false;
    await heartbeats;

    const dialog = await idleDialog(driver()).shows();
    expect(await dialog.getAttribute("role")).toBe("alertdialog");
    expect(await dialog.getText()).toContain("Your wallet has been automatically locked due to inactivity.");
    expect(await driver().findElements(By.id("half-typed"))).toHaveLength(0);
    expect(await page.call("session", "getWalletSessionIdentitySnapshot")).toBeNull();
    expect((await page.call<{ state: string }>("bridge", "status")).state).toBe("LOCKED");
    // The dialog's focus scope moves focus to "OK" in its mount effect, a render after the dialog shows.
    await waitUntil(async () => (await focusedText(driver())) === "OK", "focus on OK");

    // Focus stays in the dialog.
    for (const key of [Key.TAB, Key.chord(Key.SHIFT, Key.TAB), Key.TAB]) {
      await driver().actions().sendKeys(key).perform();
      expect(await focusedText(driver())).toBe("OK");
    }
    expect(await seriousViolations(driver())).toEqual([]);
    await saveScreenshot(driver(), "idle-lock-dialog");

    await idleDialog(driver()).confirmWithEnter();
    await waitUntil(async () => (await currentPath(driver())) === "/wallet-setup", "the setup route");
    await waitVisible(driver(), byScreen("wallet-setup"), "the setup page");
    expect(await driver().findElements(By.css('[data-testid="idle-lock-dialog"]'))).toHaveLength(0);
  });
});

describe("a half-typed payment across an idle lock", () => {
  // long enough to type a payment while the set-up keeps the wallet active, short enough to wait for
  const DRAFT_IDLE_SECONDS = 8;
  const RECIPIENT = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  const driver = () => session.driver;
  const { shown, compose } = sendForm(driver, "idle-lock-draft");
  const value = async (id: string) => (await shown(id)).getAttribute("value");

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary, [...automationArgs(), `--test-idle-seconds=${DRAFT_IDLE_SECONDS}`], freshDataDir("idle-draft-")));
  });

  afterAll(async () => {
    await session?.close();
  });

  it("takes the payment up again after the unlock of the same wallet", async () => {
    let keepAlive = true;
    const heartbeats = (async () => {
      while (keepAlive) {
        await page.outcome("bridge", "activityHeartbeat");
        await new Promise((r) => setTimeout(r, 500));
      }
    })();
    try {
      const { localWalletId } = await createVerifiedWallet(page, PASSWORD, "Draft Wallet");
      await navigateInPage(driver(), "/send");
      await shown("compose-form", "the compose form", 60_000);
      await compose(RECIPIENT, "0.0012");
      expect(await value("amount")).toBe("0.0012");
      keepAlive = false;
      await heartbeats;

      await idleDialog(driver()).shows();
      await idleDialog(driver()).confirmWithEnter();
      await waitUntil(async () => (await currentPath(driver())) === "/wallet-setup", "the setup route");
      // no wallet is open: the menu, and from it the list
      await setupScreen(driver()).choose("Open Existing Wallet");
      const screens = walletScreens(driver());
      await screens.listShown();
      await screens.expand("Draft Wallet");
      await screens.unlock(localWalletId, PASSWORD);

      // the unlock leads back to the send page, with the payment as it was typed
      await waitUntil(async () => (await currentPath(driver())) === "/send", "the send page again", 60_000);
      await shown("compose-form", "the compose form", 60_000);
      expect(await value("recipient")).toBe(RECIPIENT);
      expect(await value("amount")).toBe("0.0012");
      await saveScreenshot(driver(), "idle-lock-draft-kept");
    } finally {
      keepAlive = false;
      await heartbeats;
    }
  });
});
