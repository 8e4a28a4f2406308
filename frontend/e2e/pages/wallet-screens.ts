// The setup page's wallet screens as a user drives them: the local wallet list (unlock, manage,
// remove, export), the restore card with its factor form, the import cards and the recovery
// package card. Files the user would pick in the system's chooser are handed to the page's file
// input the way a drop would (the system dialog is not part of the page).

import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By, until, type WebDriver, type WebElement } from "selenium-webdriver";
import { byButton, byHeading, byTestId, click, fill, onFreshElement, visible, waitFor } from "./ui";

const cardOf = (name: string) =>
  By.xpath(`//li[@data-testid="wallet-card"][.//h3[normalize-space(.)="${name}"]]`);

/** Puts a file into the first file input inside the element, as the chooser would. */
const CHOOSE_FILE = `
const [container, name, text] = arguments;
const input = container.querySelector('input[type="file"]');
const transfer = new DataTransfer();
transfer.items.add(new File([text], name, { type: "application/json" }));
input.files = transfer.files;
input.dispatchEvent(new Event("change", { bubbles: true }));
`;

/** The wallet backup an export wrote into the downloads folder, once it is whole on disk: its file name and contents. */
export async function downloadedBackup(downloads: string): Promise<{ file: string; backup: Record<string, unknown> }> {
  const file = await waitFor(
    async () => readdirSync(downloads).find((name) => name.endsWith(".velmorant-wallet-backup.json")),
    "the backup file",
    60_000,
  );
  const backup = await waitFor(async () => {
    try {
      return JSON.parse(readFileSync(join(downloads, file), "utf8")) as Record<string, unknown>;
    } catch {
      return undefined; // still being written
    }
  }, "the whole backup on disk");
  return { file, backup };
}

export const walletScreens = (driver: WebDriver) => ({
  async listShown(): Promise<void> {
    await visible(driver, byTestId("wallet-range"), 60_000);
  },

  async range(): Promise<string> {
    return (await visible(driver, byTestId("wallet-range"))).getText();
  },

  async cardNames(): Promise<string[]> {
    const names = await driver.findElements(By.css('[data-testid="wallet-card"] h3'));
    return Promise.all(names.map((name) => name.getText()));
  },

  async card(name: string): Promise<WebElement> {
    return visible(driver, cardOf(name), 60_000);
  },

  async badges(name: string): Promise<string> {
    return onFreshElement(async () => (await this.card(name)).findElement(By.css('[data-testid="wallet-badges"]')).getText());
  },

  async expand(name: string): Promise<void> {
    await onFreshElement(async () =>
      (await this.card(name)).findElement(By.xpath(`.//button[normalize-space(.)="Open Wallet"]`)).click(),
    );
  },

  async manage(): Promise<void> {
    await click(driver, byButton("Manage Wallet"));
    await visible(driver, byTestId("wallet-management"));
  },

  async unlock(walletId: string, password: string): Promise<void> {
    await fill(driver, By.id(`unlock-${walletId}`), password);
    await click(driver, byButton("Unlock Wallet"));
  },

  async error(): Promise<string> {
    return (await visible(driver, By.css('[data-testid="wallet-list"] [role="alert"]'))).getText();
  },

  /** Types the removal password, presses remove and accepts the browser's confirmation. */
  async remove(password: string | null): Promise<string> {
    if (password !== null) await fill(driver, By.css('input[placeholder="Password required to remove locally"]'), password);
    await click(driver, byButton("Remove local wallet"));
    await driver.wait(until.alertIsPresent(), 60_000);
    const alert = await driver.switchTo().alert();
    const question = await alert.getText();
    await alert.accept();
    return question;
  },

  async restore(phrase: string, name: string, password: string): Promise<void> {
    await fill(driver, By.id("restore-wallet-name"), name);
    await fill(driver, By.id("restore-phrase"), phrase);
    await fill(driver, By.id("restore-pwd"), password);
    await fill(driver, By.id("restore-pwd-confirm"), password);
    await click(driver, byButton("Continue securely"));
  },

  async factorForm(): Promise<void> {
    await visible(driver, byHeading("Authenticator verification required"), 60_000);
  },

  async enterFactor(code: string): Promise<void> {
    await fill(driver, By.id("restore-factor"), code);
    await click(driver, byButton("Verify and restore"));
  },

  async cardAlert(): Promise<string> {
    return (await visible(driver, By.css('section [role="alert"]'), 60_000)).getText();
  },

  async chooseFile(containerLocator: By, name: string, text: string): Promise<void> {
    const container = await visible(driver, containerLocator);
    await driver.executeScript(CHOOSE_FILE, container, name, text);
  },

  async status(): Promise<string> {
    return (await visible(driver, byTestId("recovery-package-status"), 60_000)).getText();
  },

  /** Answers the password dialog that is open now. */
  async answerDialog(password: string): Promise<void> {
    const dialog = await visible(driver, By.css('[role="dialog"]'));
    const field = await dialog.findElement(By.css('input[type="password"]'));
    await field.sendKeys(password);
    const confirm = await dialog.findElement(By.xpath(`.//button[normalize-space(.)="Confirm"]`));
    await driver.wait(until.elementIsEnabled(confirm), 60_000);
    await confirm.click();
    await waitFor(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, "the dialog to close");
  },
});
