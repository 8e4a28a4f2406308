// The language list of the settings page in the real window: every locale's own name in it
// (Latin, Cyrillic, Arabic and Persian, Devanagari, Japanese, Chinese and Korean letters) is drawn
// with a font that has its letters, through the page's own faces first and then the system's
// fonts, never as the box a font draws for a letter it lacks. The check is shown to tell a missing
// letter: in a window whose system fonts are DejaVu's alone, the Korean, Hindi, Japanese and
// Chinese names are found drawn as boxes. Screenshots of the list, opened out, in Korean and Hindi
// in the light and the dark theme are kept as artifacts. Fails unless VELMORANT_DESKTOP_BINARY
// names the program and the stand-in (with --control) answers; see run.sh.

import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSession, type DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { navigateInPage, pageReady, saveScreenshot, waitUntil } from "./pages/window";
import { automationArgs, createVerifiedWallet, freshDataDir, startWindow } from "./pages/window-session";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Glyph-Horse-Battery-8";

/** Each locale of the list with its own name, as the list must show it. */
const OWN_NAMES: ReadonlyArray<readonly [string, string]> = [
  ["en-US", "English"],
  ["en-CA", "English (Canada)"],
  ["fr", "Français"],
  ["fr-CA", "Français (Canada)"],
  ["de", "Deutsch"],
  ["it", "Italiano"],
  ["es", "Español"],
  ["pt-BR", "Português (Brasil)"],
  ["ru", "Русский"],
  ["hi", "हिन्दी"],
  ["ja", "日本語"],
  ["ko", "한국어"],
  ["id", "Bahasa Indonesia"],
  ["vi", "Tiếng Việt"],
  ["tr", "Türkçe"],
  ["nl", "Nederlands"],
  ["pl", "Polski"],
  ["fa", "فارسی"],
  ["ar", "العربية"],
  ["zh-CN", "简体中文"],
];

/** Own names that DejaVu, the one font family of the reduced font set, has no letters for. */
const BEYOND_DEJAVU = ["hi", "ja", "ko", "zh-CN"];

/**
 * In the page: for each text, its code points (white space aside) that the font draws as the box
 * of a missing letter. Each code point is drawn alone on a canvas through the page's own font
 * machinery (the style sheet's self-hosted faces, then the system's fallback for what they lack)
 * and compared pixel by pixel with U+0378, a code point no font has. The result also says whether
 * a second unassigned code point, U+0379, draws the same box: a probe that drew each missing code
 * point differently (its number in a box, say) could not tell a box from a letter.
 */
const MISSING_LETTERS = `
const [texts, font, done] = arguments;
(async () => {
  const side = 160;
  const canvas = document.createElement("canvas");
  canvas.width = side;
  canvas.height = side;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  const drawn = (char) => {
    context.clearRect(0, 0, side, side);
    context.fillText(char, 40, 110);
    const pixels = context.getImageData(0, 0, side, side).data;
    const alpha = new Uint8Array(side * side);
    for (let i = 0; i < alpha.length; i += 1) alpha[i] = pixels[i * 4 + 3];
    return alpha;
  };
  const same = (a, b) => a.every((value, i) => value === b[i]);
  await document.fonts.load(font, Object.values(texts).join("") + "\\u0378");
  await document.fonts.ready;
  context.font = font;
  const box = drawn("\\u0378");
  const missing = {};
  for (const [key, text] of Object.entries(texts)) {
    const lacking = [...text].filter((char) => char.trim() !== "" && same(drawn(char), box));
    if (lacking.length > 0) {
      missing[key] = lacking.map((char) => "U+" + char.codePointAt(0).toString(16).toUpperCase().padStart(4, "0") + " " + char);
    }
  }
  return { oneBox: same(box, drawn("\\u0379")), missing };
})().then(done, (error) => done({ error: String(error) }));
`;

interface Probe {
  oneBox: boolean;
  missing: Record<string, string[]>;
  error?: string;
}

/** The language select's font, at a size large enough for the comparison to see each letter's shape. */
const SELECT_FONT = `
const style = getComputedStyle(document.getElementById("settings-language"));
return [style.fontStyle, style.fontWeight, "48px", style.fontFamily].join(" ");
`;

async function missingLetters(session: DriverSession, texts: Record<string, string>, font: string): Promise<Probe> {
  await session.driver.manage().setTimeouts({ script: 120_000 });
  const probe = await session.driver.executeAsyncScript<Probe>(MISSING_LETTERS, texts, font);
  expect(probe.error).toBeUndefined();
  return probe;
}

/** A font configuration that knows DejaVu's fonts and no others, with a cache of its own. */
function dejaVuOnly(dir: string): string {
  const fonts = "/usr/share/fonts/truetype/dejavu";
  if (!existsSync(fonts)) throw new Error(`${fonts} is missing: scripts/install-deps.sh installs fonts-dejavu-core`);
  mkdirSync(join(dir, "cache"), { recursive: true });
  const file = join(dir, "fonts.conf");
  writeFileSync(file, `<?xml version="1.0"?>\n<fontconfig><dir>${fonts}</dir><cachedir>${join(dir, "cache")}</cachedir></fontconfig>\n`);
  return file;
}

describe("the language list's own names", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);

  /** A new service session in this language and theme (preferences are read once per session). */
  async function sessionIn(language: string, theme: "light" | "dark") {
    await control("preferences", { walletId, language, theme });
    await page.call("session", "resetDesktopSession");
    await page.call("session", "getDesktopSession");
    await waitUntil(
      () => script<boolean>("return document.documentElement.classList.contains(arguments[0]) && document.documentElement.lang === arguments[1];", theme, language),
      `the ${language} page in the ${theme} theme`,
      60_000,
    );
  }

  /** The settings page on its appearance tab, where the language list is. */
  async function openAppearance() {
    await navigateInPage(session.driver, "/settings");
    await script("dispatchEvent(new PopStateEvent('popstate'))");
    await waitUntil(async () => {
      const [tab] = await session.driver.findElements(By.id("settings-tab-appearance"));
      if (tab === undefined) return undefined;
      if ((await tab.getAttribute("aria-selected")) !== "true") await tab.click();
      return (await tab.getAttribute("aria-selected")) === "true" && (await session.driver.findElements(By.id("settings-language"))).length > 0;
    }, "the appearance tab with the language list");
  }

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary, automationArgs(), freshDataDir("language-fonts-")));
    ({ walletId } = await createVerifiedWallet(page, PASSWORD, "Glyph Wallet"));
  });

  afterAll(async () => {
    await session?.close();
  });

  it("draws every locale's own name in the list with a font that has its letters", async () => {
    await sessionIn("en-US", "dark");
    await openAppearance();
    const labels = Object.fromEntries(
      await script<Array<[string, string]>>(
        "return [...document.getElementById('settings-language').options].map((option) => [option.value, option.textContent]);",
      ),
    );
    // Every locale is listed, its own name in its entry.
    for (const [locale, name] of OWN_NAMES) expect(labels[locale], locale).toContain(name);

    const probe = await missingLetters(session, labels, await script<string>(SELECT_FONT));
    expect(probe.oneBox).toBe(true);
    expect(probe.missing).toEqual({});
  });

  it.each([
    ["ko", "light"],
    ["ko", "dark"],
    ["hi", "light"],
    ["hi", "dark"],
  ] as const)("shows the list opened out in %s (%s theme)", async (language, theme) => {
    await sessionIn(language, theme);
    await openAppearance();
    const select = await session.driver.findElement(By.id("settings-language"));
    // The closed list shows the chosen language by its own name.
    expect(await script<string>("return arguments[0].selectedOptions[0].textContent;", select)).toContain(
      OWN_NAMES.find(([locale]) => locale === language)![1],
    );
    // The list's pop-up belongs to the toolkit, outside the page's picture: the same entries are
    // drawn by the page itself as an opened-out list box for the screenshot, then closed again.
    await script(
      "arguments[0].size = arguments[0].options.length; arguments[0].style.height = 'auto'; arguments[0].scrollIntoView({ block: 'center' });",
      select,
    );
    try {
      await waitUntil(
        () => script<boolean>("const box = arguments[0].getBoundingClientRect(); return box.top >= 0 && box.bottom <= innerHeight;", select),
        "the opened-out list inside the window",
      );
      await saveScreenshot(session.driver, `language-list-${language}-${theme}`);
    } finally {
      await script("arguments[0].removeAttribute('size'); arguments[0].style.height = '';", select);
    }
  });

  it("finds the boxes where the system has no font for a script", async () => {
    // The stack the language list is drawn with, read from the page in full.
    await openAppearance();
    const font = await script<string>(SELECT_FONT);
    const home = freshDataDir("language-fonts-dejavu-");
    const reduced: DriverSession = await openSession({
      binary,
      args: automationArgs(),
      env: { ...process.env, XDG_DATA_HOME: join(home, "data"), FONTCONFIG_FILE: dejaVuOnly(home) },
    });
    try {
      await pageReady(reduced.driver);
      const probe = await missingLetters(reduced, Object.fromEntries(OWN_NAMES), font);
      expect(probe.oneBox).toBe(true);
      expect(Object.keys(probe.missing).sort()).toEqual([...BEYOND_DEJAVU].sort());
      // Every letter of those names is a box, not just some.
      for (const locale of BEYOND_DEJAVU) {
        const name = OWN_NAMES.find(([code]) => code === locale)![1];
        expect(probe.missing[locale], locale).toHaveLength([...name].filter((char) => char.trim() !== "").length);
      }
    } finally {
      await reduced.close();
    }
  });
});
