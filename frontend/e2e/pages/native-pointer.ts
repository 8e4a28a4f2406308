// Clicks and keys as a person gives them, on any element: the pointer is moved to the element's
// centre with XTest (xdotool) and the page must see it over that element (or inside it) before
// the button goes down; text is typed as key presses.

import type { WebDriver, WebElement } from "selenium-webdriver";
import { type ScreenMap, keyNames, xdotool } from "./native-input";
import { waitUntil } from "./window";

const HIT = `
const element = arguments[0];
element.scrollIntoView({ block: "nearest" });
const r = element.getBoundingClientRect();
const x = r.left + r.width / 2, y = r.top + r.height / 2;
const hit = document.elementFromPoint(x, y);
return { x, y, inside: hit !== null && (hit === element || element.contains(hit) || hit.contains(element) && hit.tagName === "LABEL") };
`;

/** The screen point of the element's centre once nothing covers it there. */
export async function nativePoint(driver: WebDriver, map: ScreenMap, element: WebElement, what: string): Promise<{ x: number; y: number }> {
  const box = await waitUntil(async () => {
    const seen = await driver.executeScript<{ x: number; y: number; inside: boolean }>(HIT, element);
    return seen.inside ? seen : undefined;
  }, `${what} to be uncovered`, 60_000);
  return { x: Math.round(map.x0 + map.scale * box.x), y: Math.round(map.y0 + map.scale * box.y) };
}

/** One native click at the element's centre. */
export async function nativeClick(driver: WebDriver, map: ScreenMap, element: WebElement, what: string): Promise<void> {
  const point = await nativePoint(driver, map, element, what);
  await xdotool(["mousemove", "--sync", point.x, point.y, "click", "1"]);
}

/** Native key presses that type this text (see keyNames), then optional named keys such as Return. */
export async function nativeKeys(text: string, ...named: string[]): Promise<void> {
  await xdotool(["key", "--delay", 10, ...keyNames(text), ...named]);
}

/** Native key presses for any text (xdotool picks the keys, shift included), 10 ms apart. */
export async function nativeType(text: string): Promise<void> {
  await xdotool(["type", "--delay", 10, "--", text]);
}

/**
 * Starts recording, on every frame and every change of the page, the distinct top edges (rounded
 * to the pixel) of the first element this selector finds; `recordedTops` reads them.
 */
export async function watchTops(driver: WebDriver, selector: string): Promise<void> {
  await driver.executeScript(
    `const selector = arguments[0];
     const tops = (window.__velmorantTops = new Set());
     const read = () => {
       const element = document.querySelector(selector);
       if (element !== null) tops.add(Math.round(element.getBoundingClientRect().top));
     };
     new MutationObserver(read).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
     const frame = () => { read(); requestAnimationFrame(frame); };
     frame();`,
    selector,
  );
}

export const recordedTops = (driver: WebDriver) => driver.executeScript<number[]>("return [...window.__velmorantTops];");
