// The real desktop program: the page boots in its window, the intro plays and ends, and the native
// bridge talks to the real security core. Runs only when VELMORANT_DESKTOP_BINARY names the
// program (a build with the automation option); see run.sh for the display and keyring it needs.

import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSession, type DriverSession } from "./driver";
import { acceptTermsIfShown } from "./pages/terms-screen";
import { automationArgs, configWithAnimations } from "./pages/window-session";
import { desktopBinary } from "./standin";

const binary = desktopBinary();
const here = dirname(fileURLToPath(import.meta.url));
const PASSWORD = "Correct-Horse-Battery-9";

type Outcome = { ok: true; value: unknown } | { ok: false; error: string };

// Runs one bridge member inside the page and hands back its outcome. The bridge module is found
// through the chunk the application loaded, by its shape, so minified export names do not matter.
const CALL_BRIDGE = `
const done = arguments[arguments.length - 1];
const [chunk, member, params] = arguments;
import(new URL(chunk, location.href).href)
  .then((module) => {
    const bridge = Object.values(module).find(
      (value) => value && typeof value === "object" && typeof value.status === "function" && typeof value.onSecurityChange === "function",
    );
    if (!bridge) throw new Error("native bridge not found in " + chunk);
    return bridge[member](...params);
  })
  .then((value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, error: error instanceof Error ? error.message : String(error) }));
`;

const LISTEN_FOR_SECURITY_CHANGES = `
const done = arguments[arguments.length - 1];
import(new URL(arguments[0], location.href).href)
  .then((module) => {
    const bridge = Object.values(module).find(
      (value) => value && typeof value === "object" && typeof value.onSecurityChange === "function",
    );
    window.__velmorantE2eEvents = [];
    return bridge.onSecurityChange((event) => window.__velmorantE2eEvents.push(event));
  })
  .then(() => done(true), (error) => done(String(error)));
`;

function bridgeChunkFromBuild(): string | undefined {
  try {
    const name = readdirSync(resolve(here, "../dist/public/assets")).find((file) => /^native-wallet-.*\.js$/.test(file));
    return name === undefined ? undefined : `/assets/${name}`;
  } catch {
    return undefined;
  }
}

describe("desktop program", () => {
  let session: DriverSession;
  let bridgeChunk: string;

  async function bridge(member: string, ...params: unknown[]): Promise<unknown> {
    const outcome = await session.driver.executeAsyncScript<Outcome>(CALL_BRIDGE, bridgeChunk, member, params);
    if (!outcome.ok) throw new Error(`${member} failed: ${outcome.error}`);
    return outcome.value;
  }

  async function waitFor<T>(probe: () => Promise<T | undefined | null | false>, what: string, timeoutMs = 60_000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await probe();
      if (value !== undefined && value !== null && value !== false) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  beforeAll(async () => {
    const args = automationArgs();
    session = await openSession({ binary: binary!, args, env: configWithAnimations("desktop-config-"), acceptTerms: false });
  });

  afterAll(async () => {
    await session?.close();
  });

  it("boots the page in the window and plays the intro to its end", async () => {
    const driver = session.driver;
    const href = await driver.executeScript<string>("return location.href");
    expect(href.startsWith("velmorant://app/")).toBe(true);
    expect(await driver.getTitle()).toBe("Velmorant Wallet");

    const shotDir = process.env.VELMORANT_E2E_SCREENSHOT_DIR ?? resolve(here, "../dist/e2e");
    mkdirSync(shotDir, { recursive: true });

    // Inside the window the intro plays (5.9 s) over the already mounted application.
    await waitFor(
      () => driver.executeScript<boolean>("return document.querySelector('.qor-intro') !== null"),
      "the intro to play",
    );
    expect(
      await driver.executeScript<boolean>("return document.querySelector('.qor-app-ready')?.hasAttribute('inert') === true"),
    ).toBe(true);
    await new Promise((r) => setTimeout(r, 3000));
    writeFileSync(join(shotDir, "intro-window.png"), Buffer.from(await driver.takeScreenshot(), "base64"));
    const native = await driver.executeScript<boolean>(
      "return window.__VELMORANT_DESKTOP__ === true && typeof window.__VELMORANT_HOST__?.invoke === 'function'",
    );
    expect(native).toBe(true);

    await waitFor(
      () => driver.executeScript<boolean>("return document.querySelector('.qor-intro') === null"),
      "the intro to end",
    );
    expect(
      await driver.executeScript<boolean>("return document.querySelector('.qor-app-ready')?.hasAttribute('inert') === false"),
    ).toBe(true);

    bridgeChunk =
      (await driver.executeScript<string | null>(
        "const l = [...document.querySelectorAll('link[rel=modulepreload]')].map((e) => e.getAttribute('href')).find((h) => /native-wallet-[^/]*\\.js$/.test(h)); return l ?? null;",
      )) ??
      bridgeChunkFromBuild() ??
      "";
    expect(bridgeChunk).not.toBe("");

    // A fresh profile reads and accepts the terms first; then, without a wallet, the shell's
    // gates send the window to the setup page.
    await acceptTermsIfShown(driver);
    await waitFor(
      () =>
        driver.executeScript<boolean>(
          "return location.pathname === '/wallet-setup' && document.querySelector('[data-screen=wallet-setup]') !== null;",
        ),
      "the setup page",
    );
    writeFileSync(join(shotDir, "booted-window.png"), Buffer.from(await driver.takeScreenshot(), "base64"));
  });

  it("answers LOCKED from the real core through the bridge", async () => {
    const status = (await bridge("status")) as { state: string; native_boundary: boolean };
    expect(status.state).toBe("LOCKED");
    expect(status.native_boundary).toBe(true);
  });

  it("creates a wallet, hears the lock event and unlocks it again", async () => {
    const listening = await session.driver.executeAsyncScript<true | string>(LISTEN_FOR_SECURITY_CHANGES, bridgeChunk);
    expect(listening).toBe(true);

    const staged = (await bridge("create", PASSWORD, "E2E Wallet", PASSWORD)) as {
      wallet: { wallet_id: string };
      recovery_words: string[];
      verification_indices: number[];
    };
    expect(staged.recovery_words).toHaveLength(24);
    const walletId = staged.wallet.wallet_id;
    const words = staged.verification_indices.map((i) => staged.recovery_words[i - 1]);
    const created = (await bridge("verifyRecoveryWords", walletId, staged.verification_indices, words)) as {
      wallet_id: string;
      backup_verified: boolean;
    };
    expect(created.wallet_id).toBe(walletId);
    expect(created.backup_verified).toBe(true);
    expect(((await bridge("status")) as { state: string }).state).toBe("UNLOCKED");

    await bridge("lock");
    await waitFor(
      () => session.driver.executeScript<boolean>("return (window.__velmorantE2eEvents || []).includes('LOCKED')"),
      "the LOCKED event",
      60_000,
    );
    expect(((await bridge("status")) as { state: string }).state).toBe("LOCKED");

    const listed = (await bridge("list")) as Array<{ wallet_id: string }>;
    expect(listed.map((w) => w.wallet_id)).toContain(walletId);

    const unlocked = (await bridge("unlock", walletId, PASSWORD)) as { wallet_id: string };
    expect(unlocked.wallet_id).toBe(walletId);
    expect(((await bridge("status")) as { state: string }).state).toBe("UNLOCKED");

    const refused = await session.driver.executeAsyncScript<Outcome>(CALL_BRIDGE, bridgeChunk, "unlock", [
      walletId,
      "wrong password entirely",
    ]);
    expect(refused).toEqual({ ok: false, error: "vault authentication failed" });

    await bridge("lock");
  });
});
