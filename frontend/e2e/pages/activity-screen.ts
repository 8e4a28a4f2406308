// The activity and analytics screens at the level a user works them: the counter, the rows,
// selects by their names, the filter popover, chips and the footer's paging.

import { By, Key, type WebDriver, type WebElement } from "selenium-webdriver";
import { waitFor } from "./ui";

const literal = (text: string) => (text.includes('"') ? `'${text}'` : `"${text}"`);

/** Runs a step until it succeeds: the screen may redraw an element between finding and using it. */
async function retried<T>(step: () => Promise<T>, what: string, timeoutMs = 60_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await step();
    } catch (failure) {
      if (Date.now() > deadline) throw new Error(`${what}: ${String(failure)}`);
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
  }
}

export function activityScreen(driver: WebDriver) {
  const script = <T>(code: string, ...args: unknown[]) => driver.executeScript<T>(code, ...args);

  async function element(locator: By, what: string): Promise<WebElement> {
    return waitFor(async () => {
      for (const found of await driver.findElements(locator)) {
        // An element the screen replaced meanwhile is simply not the one.
        if (await found.isDisplayed().catch(() => false)) return found;
      }
      return undefined;
    }, what);
  }

  const screen = {
    counter: () => script<string | null>("return document.querySelector('[data-activity-counter]')?.textContent ?? null"),
    async waitCounter(text: string) {
      await waitFor(async () => (await screen.counter()) === text, `the counter to read "${text}"`, 60_000);
    },
    rowIds: () => script<string[]>("return [...document.querySelectorAll('[data-activity-table] tbody[data-event-id]')].map((b) => b.dataset.eventId)"),
    pageText: () => script<string | null>("return document.querySelector('[data-activity-page]')?.textContent ?? null"),
    chips: () => script<string[]>("return [...document.querySelectorAll('[data-filter-chips] [data-chip]')].map((c) => c.textContent.trim())"),
    filterCount: () => script<string | null>("return document.querySelector('[data-filter-count]')?.textContent ?? null"),
    activeLabel: () =>
      script<string>("const a = document.activeElement; return a ? (a.getAttribute('aria-label') ?? a.textContent.trim()) : ''"),
    byName: (name: string) => By.xpath(`//*[@aria-label=${literal(name)} or ((self::button or self::a) and normalize-space(.)=${literal(name)})]`),
    element,
    async click(name: string) {
      await retried(async () => {
        const target = await element(screen.byName(name), `"${name}"`);
        if (!(await target.isEnabled())) throw new Error("disabled");
        await target.click();
      }, `clicking "${name}"`);
    },
    /** Opens the select named `name` (its label) and picks the option of that text. */
    async choose(name: string, option: string) {
      await retried(async () => {
      const trigger = await element(
        By.xpath(`//button[@role="combobox" and (@aria-label=${literal(name)} or @aria-labelledby=//*[normalize-space(.)=${literal(name)} or normalize-space(.)=${literal(`${name}:`)}]/@id)]`),
        `the select "${name}"`,
      );
      if ((await driver.findElements(By.css("[role=listbox]"))).length === 0) await trigger.click();
      const item = await element(By.xpath(`//*[@role="option"][normalize-space(.)=${literal(option)}]`), `the option "${option}"`);
      await item.click();
      }, `choosing "${option}" in "${name}"`);
      await waitFor(
        () => script<boolean>("return document.querySelector('[role=listbox]') === null"),
        "the list to close",
      );
    },
    async type(name: string, text: string) {
      await retried(async () => {
        const input = await element(By.xpath(`//input[@aria-label=${literal(name)}]`), `the field "${name}"`);
        // Select-all and delete as a user would: the page hears every change.
        await input.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
        if (text !== "") await input.sendKeys(text);
      }, `typing into "${name}"`);
    },
    async press(...keys: string[]) {
      for (const key of keys) await driver.actions().sendKeys(key).perform();
    },
    popoverOpen: () => script<boolean>("return document.querySelector('[data-slot=popover-content][data-state=open]') !== null"),
    popoverCount: () => script<number>("return document.querySelectorAll('[data-slot=popover-content][data-state=open]').length"),
    escape: () => driver.actions().sendKeys(Key.ESCAPE).perform(),
    /** Waits until focus has landed on the control whose name contains `name` (after a closing animation). */
    async waitFocus(name: string | RegExp) {
      await waitFor(async () => {
        const label = await screen.activeLabel();
        return typeof name === "string" ? label.includes(name) : name.test(label);
      }, `focus on "${String(name)}"`, 60_000);
    },
  };
  return screen;
}
