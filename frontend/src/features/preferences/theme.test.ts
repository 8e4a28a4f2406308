// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { fakeSchemeQuery as fakeMedia } from "./testing-media";
import { DARK_SCHEME_QUERY, effectiveTheme, followTheme } from "./theme";

function root(): HTMLElement {
  const element = document.createElement("html");
  element.classList.add("light", "other");
  return element;
}

const shown = (element: HTMLElement) => [element.className, element.style.colorScheme];

describe("theme", () => {
  it.each<[unknown, boolean, string]>([
    ["dark", false, "dark"],
    ["light", true, "light"],
    ["system", true, "dark"],
    ["system", false, "light"],
    [undefined, false, "dark"],
    ["sepia", false, "dark"],
  ])("%j with a dark system %s is %s", (theme, systemDark, expected) => {
    expect(effectiveTheme(theme, systemDark)).toBe(expected);
  });

  it.each<[unknown, string]>([
    ["light", "light"],
    ["dark", "dark"],
    [undefined, "dark"],
  ])("puts %j on the root as class %s with its color-scheme, keeping other classes", (theme, expected) => {
    const element = root();
    const media = fakeMedia(true);
    followTheme(element, theme, media.matchMedia);
    expect(shown(element)).toStrictEqual([`other ${expected}`, expected]);
    expect(media.asked).toStrictEqual([]);
  });

  it("follows the system scheme for system until it stops", () => {
    const element = root();
    const media = fakeMedia(true);
    const stop = followTheme(element, "system", media.matchMedia);
    expect(media.asked).toStrictEqual([DARK_SCHEME_QUERY]);
    expect(shown(element)).toStrictEqual(["other dark", "dark"]);
    media.setDark(false);
    expect(shown(element)).toStrictEqual(["other light", "light"]);
    stop();
    expect(media.listeners.size).toBe(0);
    media.setDark(true);
    expect(shown(element)).toStrictEqual(["other light", "light"]);
  });

  it("shows light for system where the page cannot ask the system", () => {
    const element = root();
    followTheme(element, "system", undefined)();
    expect(shown(element)).toStrictEqual(["other light", "light"]);
  });
});
