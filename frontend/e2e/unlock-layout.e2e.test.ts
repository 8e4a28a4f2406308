// The wallet's pages right after an unlock, in the real window against the stand-in wallet service
// (a regtest node, so the network banner shows): the page is drawn below the banner from its first
// draw, and does not move down when the Bitcoin status, read again for the new session, answers
// late (here its first read fails and is made again a second later).
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { automationArgs, createVerifiedWallet, freshDataDir, startWindow } from "./pages/window-session";
import { byTestId, navigateInPage, saveScreenshot, waitUntil, waitVisible } from "./pages/window";
import { lockToUnlockCard } from "./pages/lock-to-unlock";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Unlock-Layout-Osprey-3";
const NAME = "Unlock Layout Wallet";

/**
 * Records where the content area under the banner stood when the layout was first shown (the
 * access gate may hold it mounted but hidden first): looked at on every frame until then.
 */
const WATCH_FIRST_CONTENT = `
window.__velmorantFirstContent = null;
const look = () => {
  const area = document.querySelector('[data-testid="content-area"]');
  const box = area === null ? null : area.getBoundingClientRect();
  if (box === null || box.width === 0) return requestAnimationFrame(look);
  window.__velmorantFirstContent = { top: Math.round(box.top), path: location.pathname, lang: document.documentElement.lang,
    banner: document.querySelector('[data-testid="network-banner"]')?.getAttribute('data-banner') ?? null };
};
requestAnimationFrame(look);
`;
const CONTENT_NOW = `
const area = document.querySelector('[data-testid="content-area"]');
return area === null ? null : { top: Math.round(area.getBoundingClientRect().top), path: location.pathname,
  banner: document.querySelector('[data-testid="network-banner"]')?.getAttribute('data-banner') ?? null };
`;

interface Placed {
  top: number;
  lang?: string;
  path: string;
  banner: string | null;
}

describe("the wallet's pages right after an unlock", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId: string;
  let walletId: string;

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary, automationArgs(), freshDataDir("unlock-layout-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, NAME));
  });

  afterAll(async () => {
    await control("fail-next", { mode: "off" }).catch(() => {});
    await session?.close();
  });

  const driver = () => session.driver;

  it.each([
    ["en-US", "light"],
    ["en-US", "dark"],
  ] as const)("draws the overview below the banner from the first draw after an unlock (%s, %s theme)", async (language, theme) => {
    // the overview with the banner in this language and theme, as the wallet was being used
    await control("preferences", { walletId, language, theme });
    await page.call("session", "resetDesktopSession");
    await page.call("session", "getDesktopSession");
    await navigateInPage(driver(), "/");
    await waitUntil(
      () =>
        driver().executeScript<boolean>(
          "return document.documentElement.classList.contains(arguments[0]) && document.documentElement.lang.startsWith(arguments[1]);",
          theme,
          language.split("-")[0],
        ),
      `the ${language} page in the ${theme} theme`,
      60_000,
    );
    await waitVisible(driver(), byTestId("network-banner"), "the network banner", 60_000);
    // the wallet locks; its unlock leads back to the overview, whose reads start anew with the new session
    const screens = await lockToUnlockCard(driver(), page, NAME);
    await driver().executeScript(WATCH_FIRST_CONTENT);
    await control("fail-next", { mode: "500", path: "/api/bitcoin/status" });
    await screens.unlock(localWalletId, PASSWORD);
    const first = await waitUntil(
      () => driver().executeScript<Placed | null>("return window.__velmorantFirstContent;"),
      "the layout's first draw",
      120_000,
    );
    // the status read again after its failure (a second later) has answered by then
    await new Promise((resolve) => setTimeout(resolve, 3_000));
    const later = await driver().executeScript<Placed | null>(CONTENT_NOW);
    const shot = await saveScreenshot(driver(), `unlock-layout-${language}-${theme}`);
    console.log(`content area after the unlock: first drawn at ${JSON.stringify(first)}, 3 s later at ${JSON.stringify(later)}`);
    const { lang: _, ...firstPlaced } = first;
    expect(later, `first drawn at ${JSON.stringify(first)}, 3 s later at ${JSON.stringify(later)} (screenshot ${shot})`).toEqual({
      top: firstPlaced.top,
      path: "/",
      banner: "bitcoinRegtestClientSigningReady",
    });
    expect(first.banner).toBe("bitcoinRegtestClientSigningReady");
  });
});
