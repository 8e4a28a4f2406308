// The wallet setup page and the authenticator screens in the real window, against the stand-in
// wallet service: a new wallet created through the screens (the test reads three of the words
// from the page), the staging cancelled when the words view is left, the authenticator enrolled
// with codes computed from the setup key the page shows, "Not now", and a sign-in completed with
// a backup code in the verification form.

import * as OTPAuth from "otpauth";
import { By, Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { seriousViolations } from "./axe";
import { openSession, type DriverSession } from "./driver";
import { authenticatorScreen } from "./pages/authenticator-screen";
import { setupScreen } from "./pages/setup-screen";
import { byButton, byHeading, byText, click, enabled, goTo, path, visible, waitFor } from "./pages/ui";
import { automationArgs, homeWithoutAnimations } from "./pages/window-session";
import { control, desktopBinary, requireStandin } from "./standin";
import { expectDrawnAsTyped } from "./pages/typed-text";

const binary = desktopBinary();
const PASSWORD = "Setup-Horse-Battery-5";
await requireStandin();

/** A code the authenticator app would show now for the setup key, never the one just used. */
function freshCode(secret: string, used: Set<string>): string {
  const totp = new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(secret), digits: 6, period: 30, algorithm: "SHA1" });
  for (let offset = 0; ; offset += 30_000) {
    const code = totp.generate({ timestamp: Date.now() + offset });
    if (!used.has(code)) {
      used.add(code);
      return code;
    }
  }
}

describe("wallet setup in the window", () => {
  let session: DriverSession;
  let setup: ReturnType<typeof setupScreen>;
  let authenticator: ReturnType<typeof authenticatorScreen>;
  let firstPhrase: string[] = [];
  let backupCodes: string[] = [];
  let localWalletId = "";
  const usedCodes = new Set<string>();

  const driver = () => session.driver;
  /** No serious or critical accessibility violation on the screen now shown. */
  const accessible = async () => expect(await seriousViolations(driver())).toEqual([]);

  beforeAll(async () => {
    await control("reset", {});
    // Animations off: the page prefers reduced motion and skips the start intro.
    session = await openSession({ binary: binary!, args: automationArgs(), env: homeWithoutAnimations("setup-") });
    setup = setupScreen(session.driver);
    authenticator = authenticatorScreen(session.driver);
  });

  afterAll(async () => {
    await session?.close();
  });

  it("shows the menu of a fresh profile: create, restore, import", async () => {
    expect(await setup.menuCards()).toEqual(["Create New Wallet", "Restore Wallet", "Import Backup"]);
    expect(await path(driver())).toBe("/wallet-setup");
    await accessible();
  });

  it("creation form: reached and filled by keyboard, submitted with Enter", async () => {
    await setup.choose("Create New Wallet");
    const name = await visible(driver(), byHeading("Create New Wallet"));
    expect(await name.isDisplayed()).toBe(true);
    await accessible();
    const field = await visible(driver(), By.id("create-wallet-name"));
    await field.click();
    await field.sendKeys("First Wallet", Key.TAB, PASSWORD, Key.TAB, "Setup-Horse-Battery-");
    expect(await driver().executeScript("return document.activeElement.id")).toBe("create-pwd-confirm");
    expect(await enabled(driver(), byButton("Generate Wallet"))).toBe(false);
    await visible(driver(), byText("Passwords do not match"));
    await driver().switchTo().activeElement().sendKeys("5");
    expect(await enabled(driver(), byButton("Generate Wallet"))).toBe(true);
    await driver().switchTo().activeElement().sendKeys(Key.ENTER);
    await visible(driver(), byHeading("Recovery Phrase"), 60_000);
    expect(await driver().executeScript("return document.getElementById('create-pwd')")).toBeNull();
    firstPhrase = await setup.words();
    expect(firstPhrase).toHaveLength(24);
    await accessible();
    expect(await driver().findElements(byButton("Copy"))).toHaveLength(0);
  });

  it("leaving the words view cancels the staging: a new creation shows a different phrase", async () => {
    await setup.backToMenu();
    await setup.choose("Create New Wallet");
    await setup.fillCreationForm("Savings", PASSWORD);
    const second = await setup.generate();
    expect(second).toHaveLength(24);
    expect(second).not.toEqual(firstPhrase);
    firstPhrase = second;
  });

  it("refuses wrong words locally, then stores the wallet with the right ones", async () => {
    const positions = await setup.openCheck();
    expect(positions).toHaveLength(3);
    await accessible();
    const right = positions.map((position) => firstPhrase[position - 1]!);
    await setup.enterWords([right[1]!, right[0]!, right[2]!]);
    expect(await setup.error()).toBe("Incorrect recovery words. Please check your backup carefully.");
    await setup.enterWords(right.map((word, row) => (row === 0 ? `  ${word.toUpperCase()} ` : word)));
    await setup.waitUntilWordsGone();
    const wallets = await driver().executeAsyncScript<Array<{ wallet_id: string; backup_verified: boolean }>>(
      "const done = arguments[arguments.length - 1]; window.__VELMORANT_HOST__.invoke('list_local_wallets', {}).then(done, () => done([]));",
    );
    expect(wallets).toHaveLength(1);
    expect(wallets[0]!.backup_verified).toBe(true);
    localWalletId = wallets[0]!.wallet_id;
  });

  it("an authenticator the service cannot offer is named, without buttons", async () => {
    // The setup page signs the new wallet in while it chooses its mode again.
    const serviceWalletId = await waitFor(
      async () => ((await control("state")).wallets as Array<{ walletId: string }>)[0]?.walletId,
      "the new wallet's sign-in",
    );
    await control("totp", { walletId: serviceWalletId, available: false });
    await goTo(driver(), "/wallet-setup/authenticator");
    await visible(driver(), byText("Status: NOT ENABLED"), 60_000);
    // The status shows before the service's answer on availability has arrived: wait for that answer.
    const unavailable = "Optional additional security for Bitcoin sending. Authenticator protection is currently unavailable in this test environment.";
    await waitFor(async () => {
      try {
        const prompt = await driver().findElement(byHeading("Authenticator")).findElement(By.xpath(".."));
        return (await prompt.getText()).includes(unavailable) || undefined;
      } catch {
        return undefined; // re-rendered under the read: read again
      }
    }, "the unavailable text");
    expect(await driver().findElements(byButton("Set up Authenticator"))).toHaveLength(0);
    await control("totp", { walletId: serviceWalletId, available: true });
  });

  it("Not now dismisses the prompt for this wallet and continues into the wallet", async () => {
    await goTo(driver(), "/");
    await goTo(driver(), "/wallet-setup/authenticator");
    await authenticator.prompt();
    await accessible();
    await authenticator.notNow();
    await waitFor(async () => (await path(driver())) === "/", "the route /");
    const flag = await driver().executeScript<string | null>(
      "return localStorage.getItem('velmorant.authenticator.dismissed.' + arguments[0]);",
      localWalletId,
    );
    expect(flag).toBe("1");
  });

  it("enrols the authenticator with codes computed from the shown setup key", async () => {
    await goTo(driver(), "/wallet-setup/authenticator");
    await authenticator.prompt(); // the route itself still offers it after "Not now"
    const key = await authenticator.startEnrolment();
    expect(key).toMatch(/^[A-Z2-7]{16,}$/);
    await accessible();
    await expectDrawnAsTyped(driver(), ['[data-testid="setup-key"]', 'input[autocomplete="one-time-code"]']);
    await authenticator.enterCode(freshCode(key, usedCodes));
    backupCodes = await authenticator.backupCodes();
    expect(backupCodes).toHaveLength(10);
    await expectDrawnAsTyped(driver(), ['[data-testid="backup-codes"] li']);
    expect(await authenticator.continueEnabled()).toBe(false);
    await authenticator.tickSaved();
    expect(await authenticator.continueEnabled()).toBe(true);
    await authenticator.continueToWallet();
    await waitFor(async () => (await path(driver())) === "/", "the route /");
  });

  it("a new sign-in asks for the factor; a backup code completes it", async () => {
    await driver().navigate().refresh();
    await authenticator.verificationForm();
    await accessible();
    await authenticator.useBackupCode();
    // The code field takes focus again after the switch: type straight into it.
    await waitFor(
      async () => (await driver().executeScript<string>("return document.activeElement.placeholder")) === "Backup code",
      "the focused backup-code field",
    );
    await driver().switchTo().activeElement().sendKeys(backupCodes[0]!.toLowerCase(), Key.ENTER);
    await visible(driver(), byText("Authenticator verified successfully"), 60_000);
    await click(driver(), byButton("Continue to wallet"));
    await waitFor(async () => (await path(driver())) === "/", "the route /");
  });
});
