// Forms that keep what is good, in the real window against the stand-in wallet service: a payment
// being typed survives a service session that ends and needs an authenticator code to open again
// (the code screen says why it is asked for); fields filled by pastes of megabytes and then typed
// over preview at the first press; a wrong vault password leaves focus in its field for the next
// try; a recovery phrase whose checksum fails keeps its words and says so under the phrase.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { By, Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { authenticatorScreen } from "./pages/authenticator-screen";
import { createVerifiedWallet, openSendPage, sendForm } from "./pages/send-form";
import { setupScreen } from "./pages/setup-screen";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { byScreen, byTestId, currentPath, navigateInPage, reloadPage, visible, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin, totpCode } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Forms-Horse-Battery-7";
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
/** 24 words from the English list whose checksum does not hold. */
const BAD_CHECKSUM = Array<string>(24).fill("abandon").join(" ");

describe("forms that keep what is good", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId = "";
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const { shown, screenshot, typeInto, clickEnabled, compose, fundsCheck, openVaultDialog } = sendForm(() => session.driver, "forms-kept");
  const value = async (id: string) => (await shown(id)).getAttribute("value");
  const focusedTestId = () => script<string>("return document.activeElement?.dataset?.testid ?? document.activeElement?.id ?? '';");
  /** Sets a field's text as a paste would (the field's own length bound applies), as one input event. */
  const paste = (id: string, text: string) =>
    script(
      `const field = document.querySelector('[data-testid="' + arguments[0] + '"]');
       field.focus();
       const data = new DataTransfer();
       data.setData('text/plain', arguments[1]);
       field.select();
       if (!field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }))) return;
       document.execCommand('insertText', false, arguments[1]);`,
      id,
      text,
    );

  const clickPolicySubmit = async () => {
    const button = await waitUntil(async () => {
      const found = await visible(session.driver, By.css("button[data-password-policy]"));
      return found !== undefined && (await found.isEnabled()) ? found : undefined;
    }, "the form's button to be enabled", 60_000);
    await button.click();
  };

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("forms-kept-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Forms Wallet"));
  });

  afterAll(async () => {
    await session?.close();
  });

  it("keeps a half-typed payment across a session that ends and opens again with an authenticator code", async () => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "300000" });
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await shown("compose-form", "the compose form", 60_000);
    await clickEnabled("type-bitcoin");
    await compose(REGTEST, "0.0015");
    await fundsCheck("ready");

    // the authenticator enrolled meanwhile; then the service session ends (its lifetime ran out:
    // the page drops it as it does a lapsed one) and the next navigation needs a code
    const { secret } = (await control("totp", { walletId, enrolled: true })) as { secret: string };
    try {
      await typedPaymentKept(secret);
    } finally {
      await control("totp", { walletId, enrolled: false });
    }
  });

  async function typedPaymentKept(secret: string) {
    await page.call("session", "resetDesktopSession");
    await navigateInPage(session.driver, "/activity");
    const reason = await shown("session-code-reason", "why a code is asked for", 60_000);
    expect(await reason.getText()).toBe(
      "The wallet service asks for an authenticator code whenever it opens a new session: after an unlock, and when a session ends after 15 minutes. The payment you were typing is kept and opens again after the code.",
    );
    await screenshot("forms-kept-session-code");
    const authenticator = authenticatorScreen(session.driver);
    await authenticator.verificationForm();
    await authenticator.enterCode(totpCode(secret, Date.now()), "Verify & Enter Velmorant");
    await authenticator.continueToWallet();

    // back on the send page with everything as it was typed
    await waitUntil(async () => (await currentPath(session.driver)) === "/send", "the send page again", 60_000).catch(async (error: unknown) => {
      await screenshot("forms-kept-after-code");
      throw new Error(`${String(error)} (at ${await currentPath(session.driver)})`);
    });
    await shown("compose-form", "the compose form", 60_000);
    expect(await (await shown("type-bitcoin")).getAttribute("aria-checked")).toBe("true");
    expect(await value("recipient")).toBe(REGTEST);
    expect(await value("amount")).toBe("0.0015");
    await fundsCheck("ready");
  }

  it("previews at the first press after pastes of megabytes typed over", async () => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await shown("compose-form", "the compose form", 60_000);
    if ((await (await shown("type-private")).getAttribute("aria-checked")) !== "true") await clickEnabled("type-private");
    await paste("recipient", "x".repeat(2_000_000));
    await paste("amount", "9".repeat(2_000_000));
    expect((await value("recipient"))?.length).toBe(256);
    expect((await value("amount"))?.length).toBe(32);
    // leaving the amount shows its message; typing a right amount takes it away at once
    await (await shown("recipient")).click();
    expect(await (await shown("amount-error", "the amount's message")).getText()).toBe("The amount exceeds the Bitcoin supply.");
    await compose(PRIVATE, "0.001");
    await waitUntil(async () => (await visible(session.driver, byTestId("amount-error"))) === undefined, "the amount's message to go");
    await fundsCheck("ready");
    await (await shown("submit-preview")).click();
    await waitVisible(session.driver, byScreen("send-preview"), "the preview", 60_000);
    await clickEnabled("preview-back");
    await shown("compose-form");
  });

  it("keeps focus in the vault password field after a wrong password", async () => {
    await fundsCheck("ready");
    await openVaultDialog("private");
    await waitUntil(async () => (await focusedTestId()) === "vault-password", "focus in the password field");
    await typeInto(await shown("vault-password"), "not-the-password");
    await session.driver.actions().keyDown(Key.ENTER).keyUp(Key.ENTER).perform();
    expect(await (await shown("vault-authorization-error", "the dialog's error", 60_000)).getText()).toBe("Incorrect vault password.");
    await waitUntil(async () => (await focusedTestId()) === "vault-password", "focus back in the password field");
    await screenshot("forms-kept-vault-retry");
    // the next try is typed straight away, where the focus is
    await session.driver.actions().sendKeys("x").perform();
    expect(await value("vault-password")).toBe("x");
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await waitUntil(async () => (await visible(session.driver, byTestId("vault-authorization-dialog"))) === undefined, "the dialog to close");
  });

  it("keeps the words of a phrase whose checksum fails and says so under the phrase", async () => {
    await page.call("session", "resetDesktopSession");
    await page.call("bridge", "lock");
    await navigateInPage(session.driver, "/wallet-setup");
    const setup = setupScreen(session.driver);
    await waitUntil(async () => (await visible(session.driver, By.css(".qor-setup-back"))) ?? (await visible(session.driver, byTestId("setup-menu"))), "the setup page", 60_000);
    if ((await visible(session.driver, byTestId("setup-menu"))) === undefined) await setup.backToMenu();
    await setup.choose("Restore Wallet");
    const phrase = await waitVisible(session.driver, By.id("restore-phrase"), "the phrase field", 60_000);
    await phrase.sendKeys(BAD_CHECKSUM);
    await session.driver.findElement(By.id("restore-pwd")).sendKeys(PASSWORD);
    await session.driver.findElement(By.id("restore-pwd-confirm")).sendKeys(PASSWORD);
    await clickPolicySubmit();
    const problem = await shown("phrase-problem", "the phrase's message", 60_000);
    expect(await problem.getText()).toBe("The recovery phrase's checksum does not match: check each word.");
    expect(await phrase.getAttribute("value")).toBe(BAD_CHECKSUM);
    expect(await session.driver.findElement(By.id("restore-pwd")).getAttribute("value")).toBe(PASSWORD);
    await screenshot("forms-kept-phrase-checksum");
  });

  it("draws the phrase's message and the send form's field messages right to left in both themes", async () => {
    // the setup page of a locked wallet in Arabic (without a session the page is dark; the light
    // theme is put on for its picture)
    await script(`localStorage.setItem("velmorant-locale", "ar");`);
    await reloadPage(session.driver);
    const setup = setupScreen(session.driver);
    await waitUntil(async () => (await visible(session.driver, By.css(".qor-setup-back"))) ?? (await visible(session.driver, byTestId("setup-menu"))), "the setup page", 60_000);
    if ((await visible(session.driver, byTestId("setup-menu"))) === undefined) {
      await (await waitVisible(session.driver, By.css(".qor-setup-back"), "the way back to the menu")).click();
    }
    await setup.choose("استعادة المحفظة");
    const phrase = await waitVisible(session.driver, By.id("restore-phrase"), "the phrase field", 60_000);
    await phrase.sendKeys(BAD_CHECKSUM);
    await session.driver.findElement(By.id("restore-pwd")).sendKeys(PASSWORD);
    await session.driver.findElement(By.id("restore-pwd-confirm")).sendKeys(PASSWORD);
    await clickPolicySubmit();
    expect(await (await shown("phrase-problem", "the phrase's message", 60_000)).getText()).toBe(
      "المجموع الاختباري لعبارة الاسترداد غير مطابق: تحقق من كل كلمة.",
    );
    expect(await script<string>("return document.documentElement.dir;")).toBe("rtl");
    await screenshot("forms-kept-phrase-checksum-ar-dark");
    await script(`document.documentElement.classList.replace("dark", "light"); document.documentElement.style.colorScheme = "light";`);
    await screenshot("forms-kept-phrase-checksum-ar-light");
    await script(`localStorage.removeItem("velmorant-locale");`);

    // the send form's messages, in the wallet's own language and theme
    for (const theme of ["light", "dark"] as const) {
      await control("preferences", { walletId, language: "ar", theme });
      await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
      await shown("compose-form", "the compose form", 60_000);
      await waitUntil(async () => (await script<boolean>("return document.documentElement.classList.contains(arguments[0]);", theme)) || undefined, `the ${theme} theme`);
      await paste("amount", "9".repeat(100_000));
      await paste("recipient", "x".repeat(300));
      await (await shown("amount")).click();
      await shown("recipient-error", "the recipient's message");
      await screenshot(`forms-kept-send-messages-ar-${theme}`);
    }
    await control("preferences", { walletId, language: "en-US", theme: "dark" });
  });
});
