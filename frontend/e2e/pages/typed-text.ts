// Whether what a user types or compares character by character (an address, a key, a code, a
// transaction id) is drawn exactly as typed: the monospace face, no ligatures, no contextual
// alternates (which draw "350x9" as "350×9"), read from each element's computed style.

import type { WebDriver } from "selenium-webdriver";
import { expect } from "vitest";

interface Face {
  selector: string;
  family: string;
  ligatures: string;
  features: string;
}

/** The computed face of the first element each selector matches ("missing" when none does). */
export async function typedFaces(driver: WebDriver, selectors: readonly string[]): Promise<Face[]> {
  return driver.executeScript<Face[]>(
    `return arguments[0].map((selector) => {
      const element = document.querySelector(selector);
      if (!element) return { selector, family: "missing", ligatures: "missing", features: "missing" };
      const style = getComputedStyle(element);
      return { selector, family: style.fontFamily, ligatures: style.fontVariantLigatures, features: style.fontFeatureSettings };
    });`,
    selectors,
  );
}

/** Every selector's element is drawn in the monospace face with ligatures and alternates off. */
export async function expectDrawnAsTyped(driver: WebDriver, selectors: readonly string[]): Promise<void> {
  const faces = await typedFaces(driver, selectors);
  expect(faces).toEqual(
    selectors.map((selector) => ({
      selector,
      family: expect.stringMatching(/^"?Space Mono"?,/),
      ligatures: "none",
      features: expect.stringMatching(/^"calt" 0, "liga" 0$/),
    })),
  );
}
