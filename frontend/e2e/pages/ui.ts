// Small user-level verbs over WebDriver: find elements the way a user names them (button text,
// label text, heading), type, click, and wait on conditions instead of fixed sleeps.

import { By, error, Key, until, type WebDriver, type WebElement } from "selenium-webdriver";

const WAIT_MS = 60_000;

function literal(text: string): string {
  if (!text.includes('"')) return `"${text}"`;
  if (!text.includes("'")) return `'${text}'`;
  return `concat(${text.split('"').map((part) => `"${part}"`).join(`, '"', `)})`;
}

export const byButton = (name: string): By => By.xpath(`//button[normalize-space(.)=${literal(name.trim())}]`);
export const byHeading = (text: string): By =>
  By.xpath(`//*[self::h1 or self::h2 or self::h3][normalize-space(.)=${literal(text.trim())}]`);
export const byLabel = (text: string): By =>
  By.xpath(`//input[@id=//label[normalize-space(.)=${literal(text.trim())}]/@for]`);
export const byText = (text: string): By => By.xpath(`//*[normalize-space(text())=${literal(text.trim())}]`);
export const byTestId = (id: string): By => By.css(`[data-testid="${id}"]`);

/**
 * Runs a step that finds an element and acts on it again when the page replaced the element in
 * between (React re-renders a list or a form while a check settles): the step starts over from
 * the locator, until the time-out.
 */
export async function onFreshElement<T>(step: () => Promise<T>, timeoutMs = WAIT_MS): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await step();
    } catch (failure) {
      if (!(failure instanceof error.StaleElementReferenceError) || Date.now() > deadline) throw failure;
    }
  }
}

export async function visible(driver: WebDriver, locator: By, timeoutMs = WAIT_MS): Promise<WebElement> {
  return onFreshElement(async () => {
    const element = await driver.wait(until.elementLocated(locator), timeoutMs, `waiting for ${locator}`);
    await driver.wait(until.elementIsVisible(element), timeoutMs, `waiting for ${locator} to show`);
    return element;
  }, timeoutMs);
}

export async function gone(driver: WebDriver, locator: By, timeoutMs = WAIT_MS): Promise<void> {
  await waitFor(async () => (await driver.findElements(locator)).length === 0, `${locator} to go`, timeoutMs);
}

export async function click(driver: WebDriver, locator: By): Promise<void> {
  await onFreshElement(async () => {
    const element = await visible(driver, locator);
    await driver.wait(until.elementIsEnabled(element), WAIT_MS, `waiting for ${locator} to be enabled`);
    await element.click();
  });
}

const valueOf = (driver: WebDriver, element: WebElement) => driver.executeScript<string>("return arguments[0].value;", element);

/** What a field holds, for a failure message: the text, or only its length in a password field. */
async function shownValue(driver: WebDriver, element: WebElement): Promise<string> {
  const value = await valueOf(driver, element);
  return (await element.getAttribute("type")) === "password" ? `${value.length} characters` : JSON.stringify(value);
}

/**
 * Empties a field the way a user does: select all, erase. WebDriver's clear() sets the value
 * behind React's back (it sends no input event): React keeps the old text as the field's state
 * and puts it back with the form's next render, and what is typed after that lands behind the
 * old text.
 */
export async function erase(driver: WebDriver, element: WebElement): Promise<void> {
  if ((await valueOf(driver, element)) === "") return;
  await element.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  if ((await valueOf(driver, element)) !== "") {
    throw new Error(`the field still holds ${await shownValue(driver, element)} after it was erased`);
  }
}

/** Replaces what a field holds by typing, as a user would; fails when the field then holds anything else. */
export async function fill(driver: WebDriver, locator: By, text: string): Promise<void> {
  await onFreshElement(async () => {
    const element = await visible(driver, locator);
    await erase(driver, element);
    await element.sendKeys(text);
    if ((await valueOf(driver, element)) !== text) {
      throw new Error(`${locator} holds ${await shownValue(driver, element)} instead of the typed text`);
    }
  });
}

export async function enabled(driver: WebDriver, locator: By): Promise<boolean> {
  return (await visible(driver, locator)).isEnabled();
}

export async function waitFor<T>(probe: () => Promise<T | undefined | null | false>, what: string, timeoutMs = WAIT_MS): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    // A search that met an element the page removed while it looked (WebKitWebDriver then answers
    // "stale element") has seen nothing yet: look again.
    const value = await probe().catch((failure: unknown) => {
      if (failure instanceof error.StaleElementReferenceError) return undefined;
      throw failure;
    });
    if (value !== undefined && value !== null && value !== false) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

export async function path(driver: WebDriver): Promise<string> {
  return driver.executeScript<string>("return location.pathname;");
}

/** Moves the page's router to a path, as a link inside the page would. */
export async function goTo(driver: WebDriver, target: string): Promise<void> {
  await driver.executeScript(
    "history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));",
    target,
  );
}
