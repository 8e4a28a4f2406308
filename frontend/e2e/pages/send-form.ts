// What the Send window tests do again and again: type into a field as a user would, click a
// button once it is enabled, read the open toasts, and create a verified wallet to pay from.

import { Key, type WebDriver, type WebElement } from "selenium-webdriver";
import type { pageModules } from "../in-page";
import { byTestId, visible, waitUntil } from "./window";

/** Replaces what a field holds by typing: to the end, erase, type. */
export async function typeInto(driver: WebDriver, element: WebElement, text: string): Promise<void> {
  await element.click();
  const length = (await driver.executeScript<string>("return arguments[0].value;", element)).length;
  await element.sendKeys(Key.END, ...Array<string>(length).fill(Key.BACK_SPACE), text);
}

/** Clicks the element with this test id once it is shown and enabled. */
export async function clickEnabled(driver: WebDriver, id: string, timeoutMs = 30_000): Promise<void> {
  await waitUntil(async () => {
    const button = await visible(driver, byTestId(id));
    if (button === undefined || !(await button.isEnabled())) return undefined;
    await button.click();
    return true;
  }, `${id} to be enabled`, timeoutMs);
}

export const toastTexts = (driver: WebDriver) =>
  driver.executeScript<string[]>("return [...document.querySelectorAll('[data-slot=toast][data-state=open]')].map((t) => t.textContent);");

/** A new wallet whose recovery words were checked, unlocked, with its service session. */
export async function createVerifiedWallet(page: ReturnType<typeof pageModules>, password: string, name: string) {
  const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
    "bridge", "create", password, name, password,
  );
  const localWalletId = staged.wallet.wallet_id;
  await page.call("bridge", "verifyRecoveryWords", localWalletId, staged.verification_indices,
    staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
  const walletId = (await page.call<{ walletId: string }>("session", "getDesktopSession")).walletId;
  return { localWalletId, walletId };
}
