// User-level helpers over the real window: where the page is, what it shows, what has focus,
// and waiting for a condition (never for a fixed time).

import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { By, Key, type WebDriver, type WebElement } from "selenium-webdriver";

const here = dirname(fileURLToPath(import.meta.url));

/** Screenshots and other evidence go under the build's artifacts. */
export const ARTIFACTS_DIR = process.env.VELMORANT_ARTIFACTS_DIR ?? resolve(here, "../../../build/artifacts/e2e");

export async function waitUntil<T>(probe: () => Promise<T | undefined | null | false>, what: string, timeoutMs = 60_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let value: T | undefined | null | false;
    try {
      value = await probe();
    } catch {
      value = undefined;
    }
    if (value !== undefined && value !== null && value !== false) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

function xpathText(text: string): string {
  return text.includes('"') ? `concat("${text.split('"').join('", \'"\', "')}")` : `"${text}"`;
}

export const byHeading = (name: string) => By.xpath(`//*[self::h1 or self::h2 or self::h3][normalize-space()=${xpathText(name)}]`);
export const byButton = (name: string) => By.xpath(`//button[normalize-space()=${xpathText(name)}]`);
export const byTestId = (id: string) => By.css(`[data-testid="${id}"]`);
export const byScreen = (name: string) => By.css(`[data-screen="${name}"]`);

export async function visible(driver: WebDriver, locator: By): Promise<WebElement | undefined> {
  for (const element of await driver.findElements(locator)) {
    if (await element.isDisplayed()) return element;
  }
  return undefined;
}

export const waitVisible = (driver: WebDriver, locator: By, what: string, timeoutMs?: number) =>
  waitUntil(() => visible(driver, locator), what, timeoutMs);

export const currentPath = (driver: WebDriver) => driver.executeScript<string>("return location.pathname;");

/** Navigates inside the page as its own links do (a new history entry, no reload). */
export const navigateInPage = (driver: WebDriver, path: string) =>
  driver.executeScript("history.pushState(null, '', arguments[0]);", path);

/** The boot screen's text while the application loads. */
const BOOT_INITIALIZING_TEXT = "Initializing Velmorant...";

/**
 * Waits until the page has booted (the application drew over the boot screen) and the start
 * intro, when it plays (it keeps the page inert), has ended. With animations off no intro plays.
 */
export async function pageReady(driver: WebDriver): Promise<void> {
  await waitUntil(
    async () =>
      (await driver.executeScript<boolean>(
        `const root = document.getElementById('root');
         return document.readyState === 'complete' && root !== null && root.childElementCount > 0
           && !root.textContent.includes(${JSON.stringify(BOOT_INITIALIZING_TEXT)})
           && document.querySelector('.qor-intro') === null && document.querySelector('.qor-app-ready[inert]') === null;`,
      )) || undefined,
    "the page to boot and its intro to end",
    120_000,
  );
}

export async function reloadPage(driver: WebDriver): Promise<void> {
  await driver.executeScript("window.__velmorantBeforeReload = true; location.reload();");
  await waitUntil(async () => (await driver.executeScript<boolean>("return window.__velmorantBeforeReload !== true;")) || undefined, "the new document");
  await pageReady(driver);
}

/** Clicks the button of that name once it is shown and enabled, again if the screen redraws it meanwhile. */
export async function clickButton(driver: WebDriver, name: string, timeoutMs = 60_000): Promise<void> {
  await waitUntil(
    async () => {
      const button = await visible(driver, byButton(name));
      if (button === undefined || !(await button.isEnabled())) return undefined;
      await button.click();
      return true;
    },
    `the button "${name}" to be clicked`,
    timeoutMs,
  );
}

export const focusedText = (driver: WebDriver) =>
  driver.executeScript<string>("return document.activeElement ? document.activeElement.textContent.trim() : '';");

/** The names of the controls Tab reaches, in order, starting from the given element (clicked first). */
export async function tabOrder(driver: WebDriver, from: WebElement, presses: number): Promise<string[]> {
  await driver.actions().move({ origin: from }).click().perform();
  const reached: string[] = [];
  for (let i = 0; i < presses; i += 1) {
    await driver.actions().sendKeys(Key.TAB).perform();
    reached.push(await focusedText(driver));
  }
  return reached;
}

export async function saveScreenshot(driver: WebDriver, name: string): Promise<string> {
  mkdirSync(ARTIFACTS_DIR, { recursive: true });
  const file = resolve(ARTIFACTS_DIR, `${name}.png`);
  writeFileSync(file, await driver.takeScreenshot(), "base64");
  return file;
}

/**
 * For a right-to-left screen: the text of the element ends at its right edge and starts away
 * from its left edge (a short heading written right to left hugs the right side).
 */
export const TEXT_HUGS_RIGHT = `
const element = arguments[0];
const range = document.createRange();
range.selectNodeContents(element);
const text = range.getBoundingClientRect();
const box = element.getBoundingClientRect();
const style = getComputedStyle(element);
const right = box.right - parseFloat(style.paddingRight) - parseFloat(style.borderRightWidth);
const left = box.left + parseFloat(style.paddingLeft) + parseFloat(style.borderLeftWidth);
return { rightGap: right - text.right, leftGap: text.left - left, direction: style.direction };
`;

/** The smallest size the program lets its window take (its window settings). */
export const MINIMUM_WINDOW = { width: 1100, height: 720 } as const;
/** The size the program opens its window at. */
export const OPENING_WINDOW = { width: 1440, height: 960 } as const;

/** Gives the window this outer size and waits until the page is laid out in it. */
export async function resizeWindow(driver: WebDriver, size: { width: number; height: number }): Promise<void> {
  await driver.manage().window().setRect(size);
  await waitUntil(async () => {
    const rect = await driver.manage().window().getRect();
    const inner = await driver.executeScript<[number, number]>("return [window.innerWidth, window.innerHeight];");
    return rect.width === size.width && rect.height === size.height && inner[0] <= size.width && inner[1] <= size.height;
  }, `the window at ${size.width}x${size.height}`);
}
