// The terms screen as a user meets it: read the agreement to its end with the keyboard, choose a
// language, accept or decline. `acceptTermsIfShown` is what every session on a fresh profile does
// first; a profile that accepted before never sees the screen again.

import { By, Key, type WebDriver, type WebElement } from "selenium-webdriver";
import { byButton, visible, waitUntil } from "./window";

const GATE = By.css('[data-testid="terms-gate"]');
const TEXT = By.css('[data-testid="terms-text"]');
const SELECTOR = By.css("#terms-language");

/**
 * Once the page has booted (and its intro ended): "required" when the agreement can be read,
 * "absent" when the application shows instead.
 */
export async function termsState(driver: WebDriver): Promise<"required" | "absent"> {
  return waitUntil(
    () =>
      driver.executeScript<"required" | "absent" | null>(
        `if (document.readyState !== 'complete') return null;
         if (document.querySelector('.qor-intro') || document.querySelector('.qor-app-ready[inert]')) return null;
         if (document.querySelector('[data-testid="terms-gate"]')) {
           return document.querySelector('[data-testid="terms-text"]') ? 'required' : null;
         }
         return document.querySelector('#root [data-testid], #root [data-screen], #root main, #root nav') ? 'absent' : null;`,
      ),
    "the terms to be verified",
    60_000,
  ).catch(async (error: Error) => {
    const seen = await driver
      .executeScript<string>(
        "return JSON.stringify({ ready: document.readyState, intro: !!document.querySelector('.qor-intro'), inert: !!document.querySelector('.qor-app-ready[inert]'), body: document.body.innerText.slice(0, 300) });",
      )
      .catch(() => "unreadable");
    throw new Error(`${error.message}; the page shows ${seen}`);
  });
}

export const termsScreen = (driver: WebDriver) => {
  const buttonNamed = async (name: string): Promise<WebElement> => waitUntil(() => visible(driver, byButton(name)), `the button "${name}"`);
  return {
    shows: () => waitUntil(() => visible(driver, GATE), "the terms screen", 60_000),
    text: () => waitUntil(() => visible(driver, TEXT), "the agreement text"),
    /** The labels of the selected language, as the screen shows them. */
    labels: () =>
      driver.executeScript<{ title: string; accept: string; decline: string }>(
        `const buttons = [...document.querySelectorAll('[data-testid="terms-gate"] button')];
         return { title: document.querySelector('[data-testid="terms-gate"] h1').textContent,
                  decline: buttons[0].textContent, accept: buttons[1].textContent };`,
      ),
    async choose(languageId: string) {
      const select = await waitUntil(() => visible(driver, SELECTOR), "the language selector");
      await select.findElement(By.css(`option[value="${languageId}"]`)).click();
      await waitUntil(
        async () => (await driver.findElement(TEXT).getAttribute("data-language")) === languageId,
        `the ${languageId} text`,
      );
    },
    /** Reads to the end as a keyboard user does: into the text, then End until the end shows. */
    async readToEnd() {
      const text = await waitUntil(() => visible(driver, TEXT), "the agreement text");
      await driver.executeScript("arguments[0].focus();", text);
      await waitUntil(
        async () => {
          await driver.actions().sendKeys(Key.END).perform();
          return driver.executeScript<boolean>(
            "const e = arguments[0]; return e.scrollTop + e.clientHeight >= e.scrollHeight - 1;",
            text,
          );
        },
        "the end of the agreement",
      );
    },
    async acceptEnabled(): Promise<boolean> {
      const { accept } = await this.labels();
      return (await buttonNamed(accept)).isEnabled();
    },
    async accept() {
      const { accept } = await this.labels();
      await waitUntil(async () => {
        const button = await buttonNamed(accept);
        if (!(await button.isEnabled())) {
          // The end must still show when Accept is pressed; a resize in between asks for it again.
          await this.readToEnd();
          return false;
        }
        await button.click();
        return true;
      }, "Accept to be enabled and pressed");
      await waitUntil(async () => (await driver.findElements(GATE)).length === 0, "the terms screen to close");
    },
    /** Presses Decline; in the desktop window that closes the window, so the click may get no answer. */
    async decline() {
      const { decline } = await this.labels();
      const button = await buttonNamed(decline);
      await button.click().catch(() => {});
    },
  };
};

/** On a profile that has not accepted the terms: reads them to the end in English and accepts. */
export async function acceptTermsIfShown(driver: WebDriver): Promise<void> {
  if ((await termsState(driver)) === "absent") return;
  const screen = termsScreen(driver);
  await screen.readToEnd();
  await screen.accept();
}
