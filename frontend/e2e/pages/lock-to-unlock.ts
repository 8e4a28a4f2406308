// The open wallet locked with its service session ended, as when it locks on its own while a
// screen is open, and the wallet list shown with this wallet's unlock card open: the next unlock
// starts every read of the screen anew.

import { By, type WebDriver } from "selenium-webdriver";
import type { pageModules } from "../in-page";
import { setupScreen } from "./setup-screen";
import { walletScreens } from "./wallet-screens";
import { byTestId, navigateInPage, visible, waitUntil } from "./window";

export async function lockToUnlockCard(driver: WebDriver, page: ReturnType<typeof pageModules>, walletName: string) {
  await page.call("session", "resetDesktopSession");
  await page.call("bridge", "lock");
  await navigateInPage(driver, "/wallet-setup");
  await waitUntil(
    async () => (await visible(driver, By.css(".qor-setup-back"))) ?? (await visible(driver, byTestId("setup-menu"))),
    "the setup page",
    60_000,
  );
  if ((await visible(driver, byTestId("setup-menu"))) !== undefined) await setupScreen(driver).choose("Open Existing Wallet");
  const screens = walletScreens(driver);
  await screens.listShown();
  await screens.expand(walletName);
  return screens;
}
