// The gate screens as a user meets them: the restricted screen, the hold screen, the failure card
// and the idle-lock dialog.

import { Key, type WebDriver } from "selenium-webdriver";
import { byHeading, byTestId, clickButton, visible, waitUntil, waitVisible } from "./window";

export const restrictedScreen = (driver: WebDriver) => ({
  shows: (title: string) => waitVisible(driver, byHeading(title), `the restricted screen "${title}"`),
  retry: () => clickButton(driver, "Try again"),
  toggleOptions: (name = "Wallet options") => clickButton(driver, name),
  gone: () => waitUntil(async () => (await visible(driver, byTestId("restricted-screen"))) === undefined, "the restricted screen to close"),
});

export const holdScreen = (driver: WebDriver) => ({
  shows: (title = "Wallet temporarily restricted") => waitVisible(driver, byHeading(title), "the hold screen", 60_000),
  retry: () => clickButton(driver, "Try again"),
  gone: () => waitUntil(async () => (await visible(driver, byTestId("security-hold-screen"))) === undefined, "the hold screen to close", 60_000),
});

export const failureCard = (driver: WebDriver) => ({
  shows: (title: string) => waitVisible(driver, byHeading(title), `the failure card "${title}"`),
});

export const idleDialog = (driver: WebDriver) => ({
  shows: () => waitVisible(driver, byTestId("idle-lock-dialog"), "the idle-lock dialog", 60_000),
  confirmWithEnter: () => driver.actions().sendKeys(Key.ENTER).perform(),
});
