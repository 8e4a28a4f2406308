// What the Send window tests do again and again: type into a field as a user would, click a
// button once it is enabled, read the open toasts, create a verified wallet to pay from, open the
// send page on a fresh service session, compose a payment and take it to the vault dialog.

import { By, Key, type WebDriver, type WebElement } from "selenium-webdriver";
import { expect } from "vitest";
import type { pageModules } from "../in-page";
import { byScreen, byTestId, navigateInPage, reloadPage, saveScreenshot, visible, waitUntil, waitVisible } from "./window";

type Page = ReturnType<typeof pageModules>;

/** Runs a wait; when it fails and an evidence name is given, keeps a screenshot under it first. */
async function withEvidence<T>(driver: WebDriver, evidence: string | undefined, wait: Promise<T>): Promise<T> {
  try {
    return await wait;
  } catch (error) {
    if (evidence !== undefined) await saveScreenshot(driver, evidence);
    throw error;
  }
}

/** Replaces what a field holds by typing: to the end, erase, type. */
export async function typeInto(driver: WebDriver, element: WebElement, text: string): Promise<void> {
  await element.click();
  const length = (await driver.executeScript<string>("return arguments[0].value;", element)).length;
  await element.sendKeys(Key.END, ...Array<string>(length).fill(Key.BACK_SPACE), text);
}

/**
 * Clicks the element with this test id once it is shown and enabled. With an evidence prefix, a
 * screenshot "<prefix>-no-<id>" is kept when it never was.
 */
export async function clickEnabled(driver: WebDriver, id: string, timeoutMs = 60_000, evidence?: string): Promise<void> {
  const clicked = waitUntil(async () => {
    const button = await visible(driver, byTestId(id));
    if (button === undefined || !(await button.isEnabled())) return undefined;
    await button.click();
    return true;
  }, `${id} to be enabled`, timeoutMs);
  await withEvidence(driver, evidence === undefined ? undefined : `${evidence}-no-${id}`, clicked);
}

export const toastTexts = (driver: WebDriver) =>
  driver.executeScript<string[]>("return [...document.querySelectorAll('[data-slot=toast][data-state=open]')].map((t) => t.textContent);");

/** Removes every toast, open or closing, so the next one read is new. */
/** Closes every toast as a user does, with its close button (the page then takes it away). */
export async function dismissToasts(driver: WebDriver): Promise<void> {
  await driver.executeScript("document.querySelectorAll('[data-slot=toast] [data-slot=toast-close]').forEach((b) => b.click());");
  await waitUntil(async () => (await driver.findElements(By.css("[data-slot=toast]"))).length === 0, "the toasts to close", 60_000);
}

export { createVerifiedWallet } from "./window-session";

/**
 * A fresh service session (locked and unlocked again) and a fresh send page, so balances and
 * preferences set through the stand-in's control are read anew. With `walletId`, the new session
 * must be that wallet's. A payment half-typed by an earlier test would survive the lock and the
 * unlock; the page is loaded anew, which ends it, so every test starts from an empty form.
 */
export async function openSendPage(driver: WebDriver, page: Page, localWalletId: string, password: string, walletId?: string): Promise<void> {
  await page.call("session", "resetDesktopSession");
  await page.call("bridge", "lock");
  await page.call("bridge", "unlock", localWalletId, password);
  await reloadPage(driver);
  if (walletId !== undefined) expect((await page.call<{ walletId: string }>("session", "getDesktopSession")).walletId).toBe(walletId);
  await navigateInPage(driver, "/");
  await navigateInPage(driver, "/send");
}

/** Types the recipient and the amount into the compose form. */
export async function compose(driver: WebDriver, recipient: string, amount: string): Promise<void> {
  await typeInto(driver, await waitVisible(driver, byTestId("recipient"), "recipient"), recipient);
  await typeInto(driver, await waitVisible(driver, byTestId("amount"), "amount"), amount);
}

/** The funds check line once it is in this state; with an evidence prefix, a screenshot when it never is. */
export async function fundsCheck(driver: WebDriver, state: string, evidence?: string): Promise<WebElement> {
  const line = waitUntil(async () => {
    const element = await visible(driver, byTestId("funds-check"));
    return element !== undefined && (await element.getAttribute("data-state")) === state ? element : undefined;
  }, `the funds check to be ${state}`, 60_000);
  return withEvidence(driver, evidence === undefined ? undefined : `${evidence}-funds-not-${state}`, line);
}

export interface ReviewSteps {
  /** Waited for before each preview is asked for (say, the funds check). */
  beforePreview?: () => Promise<unknown>;
  /** Checks each preview shown, before it is authorised. */
  onPreview?: () => Promise<unknown>;
  /** Which open toasts refuse the authorisation so that the review is made again; any toast by default. */
  refused?: (toasts: string[]) => boolean;
  /** Prefix of the screenshots kept when a wait fails. */
  evidence?: string;
}

/**
 * From the compose form through the preview to the vault dialog of this kind, which is returned.
 * A fee policy received between the preview and the click discards a reviewed route (the page
 * then asks for a fresh review): the review is made once more, and a second refusal fails.
 */
export async function openVaultDialog(driver: WebDriver, kind: string, steps: ReviewSteps = {}): Promise<WebElement> {
  const refused = steps.refused ?? ((toasts: string[]) => toasts.length > 0);
  for (let attempt = 0; ; attempt += 1) {
    await steps.beforePreview?.();
    await clickEnabled(driver, "submit-preview", 60_000, steps.evidence);
    await waitVisible(driver, byScreen("send-preview"), "the preview", 60_000);
    await steps.onPreview?.();
    // Only a toast that answers this click can be its refusal: earlier ones are closed first.
    await dismissToasts(driver);
    await clickEnabled(driver, "authorise-sign", 60_000, steps.evidence);
    const outcome = await waitUntil(async () => {
      if ((await visible(driver, byTestId("vault-authorization-dialog"))) !== undefined) return "dialog";
      return refused(await toastTexts(driver)) ? "refused" : undefined;
    }, "the vault dialog", 60_000).catch(async (error: unknown) => {
      if (steps.evidence !== undefined) await saveScreenshot(driver, `${steps.evidence}-no-dialog`);
      throw new Error(`${String(error)}; toasts: ${JSON.stringify(await toastTexts(driver))}`);
    });
    if (outcome === "dialog") break;
    if (attempt > 0) throw new Error(`no dialog: ${JSON.stringify(await toastTexts(driver))}`);
    await dismissToasts(driver);
    if ((await visible(driver, byScreen("send-preview"))) !== undefined) await clickEnabled(driver, "preview-back", 60_000, steps.evidence);
  }
  const dialog = await waitVisible(driver, byTestId("vault-authorization-dialog"), "the vault dialog", 60_000);
  expect(await dialog.getAttribute("data-kind")).toBe(kind);
  return dialog;
}

/**
 * Clicks the pending route card's refresh once the service has settled the route, unless the
 * page got there first: the route monitor (every 5 s) may read the route and close the card
 * before the click lands. Ends when `settled` holds or the refresh was clicked.
 */
export async function refreshRouteUnless(driver: WebDriver, settled: () => Promise<boolean>, refresh: By, what: string): Promise<void> {
  await waitUntil(async () => {
    if (await settled()) return true;
    const button = await visible(driver, refresh);
    if (button === undefined || !(await button.isEnabled())) return undefined;
    try {
      await button.click();
      return true;
    } catch {
      return undefined; // the card went away under the click: look again
    }
  }, what, 60_000);
}

/**
 * These helpers bound to the window's current driver (a restart replaces it), with their failure
 * screenshots named after `evidence`.
 */
export function sendForm(current: () => WebDriver, evidence?: string) {
  return {
    shown: (id: string, what = id, timeoutMs?: number) => waitVisible(current(), byTestId(id), what, timeoutMs),
    screenshot: (name: string) => saveScreenshot(current(), name),
    typeInto: (element: WebElement, text: string) => typeInto(current(), element, text),
    clickEnabled: (id: string, timeoutMs?: number) => clickEnabled(current(), id, timeoutMs, evidence),
    toastTexts: () => toastTexts(current()),
    compose: (recipient: string, amount: string) => compose(current(), recipient, amount),
    fundsCheck: (state: string) => fundsCheck(current(), state, evidence),
    openVaultDialog: (kind: string, steps: Omit<ReviewSteps, "evidence"> = {}) => openVaultDialog(current(), kind, { ...steps, evidence }),
  };
}

/** Opens Receive until the wallet's own Bitcoin address shows: receiving registers the wallet's
 * BIP84 account, so its coins can then fund a route. */
export async function registerBitcoinAccount(driver: WebDriver): Promise<void> {
  await navigateInPage(driver, "/receive");
  await waitUntil(async () => {
    const field = await visible(driver, byTestId("bitcoin-address-card-field"));
    return field !== undefined && /^bcrt1q/.test(String(await field.getAttribute("value")));
  }, "the client-owned receive address", 60_000);
}
