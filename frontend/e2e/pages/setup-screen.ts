// The wallet setup page as a user drives it: the menu, creating a wallet, reading and checking the
// recovery words.

import { By, type WebDriver } from "selenium-webdriver";
import { byButton, byHeading, byLabel, byTestId, click, fill, gone, visible, waitFor } from "./ui";

export const setupScreen = (driver: WebDriver) => ({
  async menuCards(): Promise<string[]> {
    await visible(driver, byTestId("setup-menu"));
    const headings = await driver.findElements(By.css('[data-testid="setup-menu"] h2'));
    return Promise.all(headings.map((heading) => heading.getText()));
  },

  async choose(card: string): Promise<void> {
    await click(driver, byButton(card));
  },

  async backToMenu(): Promise<void> {
    await click(driver, By.css(".qor-setup-back"));
    await visible(driver, byTestId("setup-menu"));
  },

  async fillCreationForm(name: string, password: string, confirmation = password): Promise<void> {
    await fill(driver, By.id("create-wallet-name"), name);
    await fill(driver, By.id("create-pwd"), password);
    await fill(driver, By.id("create-pwd-confirm"), confirmation);
  },

  async generate(): Promise<string[]> {
    await click(driver, byButton("Generate Wallet"));
    await visible(driver, byHeading("Recovery Phrase"), 60_000);
    return this.words();
  },

  async words(): Promise<string[]> {
    const cells = await driver.findElements(byTestId("recovery-word"));
    return Promise.all(cells.map((cell) => cell.getText()));
  },

  async openCheck(): Promise<number[]> {
    await click(driver, byButton("Verify Backup"));
    await visible(driver, byHeading("Verify Backup"));
    const labels = await driver.findElements(By.xpath('//label[starts-with(normalize-space(.), "Word ")]'));
    return Promise.all(labels.map(async (label) => Number((await label.getText()).replace("Word ", ""))));
  },

  async enterWords(words: string[]): Promise<void> {
    const labels = await driver.findElements(By.xpath('//label[starts-with(normalize-space(.), "Word ")]'));
    for (const [row, label] of labels.entries()) {
      await fill(driver, byLabel(await label.getText()), words[row]!);
    }
    await click(driver, byButton("Verify & Complete"));
  },

  async error(): Promise<string> {
    return (await visible(driver, By.css('[role="alert"]'))).getText();
  },

  async waitForMode(heading: string): Promise<void> {
    await visible(driver, byHeading(heading), 60_000);
  },

  async waitUntilWordsGone(): Promise<void> {
    await gone(driver, byTestId("recovery-word"));
  },

  async waitForPath(expected: string): Promise<void> {
    await waitFor(async () => (await driver.executeScript<string>("return location.pathname;")) === expected, `path ${expected}`);
  },
});
