// The authenticator panel as a user drives it: the prompt, enrolment with an authenticator app
// (the test computes the codes from the setup key shown on the page), the backup codes shown once,
// and the verification form.

import { By, type WebDriver } from "selenium-webdriver";
import { byButton, byHeading, byTestId, click, fill, visible } from "./ui";

const codeField = By.css('input[autocomplete="one-time-code"]');

export const authenticatorScreen = (driver: WebDriver) => ({
  async prompt(): Promise<void> {
    await visible(driver, byHeading("Authenticator"), 60_000);
    await visible(driver, byButton("Set up Authenticator"));
  },

  async notNow(): Promise<void> {
    await click(driver, byButton("Not now"));
  },

  async startEnrolment(): Promise<string> {
    await click(driver, byButton("Set up Authenticator"));
    await visible(driver, byHeading("Authenticator Enrollment"));
    await visible(driver, By.css('svg[role="img"][aria-label="QR code"]'));
    await click(driver, byButton("Can't scan? Show setup key"));
    return (await visible(driver, byTestId("setup-key"))).getText();
  },

  async enterCode(code: string, button = "Verify"): Promise<void> {
    await fill(driver, codeField, code);
    await click(driver, byButton(button));
  },

  async backupCodes(): Promise<string[]> {
    await visible(driver, byTestId("backup-codes"), 60_000);
    const items = await driver.findElements(By.css('[data-testid="backup-codes"] li'));
    return Promise.all(items.map((item) => item.getText()));
  },

  async continueEnabled(): Promise<boolean> {
    return (await visible(driver, byButton("Continue to wallet"))).isEnabled();
  },

  async tickSaved(): Promise<void> {
    await click(driver, By.xpath('//label[normalize-space(.)="I saved these codes securely."]/input'));
  },

  async continueToWallet(): Promise<void> {
    await click(driver, byButton("Continue to wallet"));
  },

  async verificationForm(): Promise<void> {
    await visible(driver, byHeading("Authenticator Verification"), 60_000);
  },

  async useBackupCode(): Promise<void> {
    await click(driver, byButton("Use a backup code"));
  },
});
