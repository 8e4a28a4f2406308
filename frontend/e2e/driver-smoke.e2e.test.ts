// The built page in WebKitGTK without the desktop program: the driver's default browser loads it
// from a loopback server under the window's content security policy. Runs on request only
// (VELMORANT_E2E_SMOKE=1, inside a display).

import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSession, type DriverSession } from "./driver";
import { serveDirectory } from "./static-server";

const GUARD = "Native wallet boundary unavailable. Open Velmorant in the desktop app; browser signing is disabled.";
const dist = resolve(fileURLToPath(new URL(".", import.meta.url)), "../dist/public");

describe.skipIf(process.env.VELMORANT_E2E_SMOKE !== "1")("built page in a plain WebKitGTK browser", () => {
  let session: DriverSession;
  let server: Awaited<ReturnType<typeof serveDirectory>>;

  beforeAll(async () => {
    server = await serveDirectory(dist);
    session = await openSession();
  });

  afterAll(async () => {
    await session?.close();
    await server?.close();
  });

  it("refers to one boot script and one style sheet under ./assets/, both with crossorigin", () => {
    const html = readFileSync(resolve(dist, "index.html"), "utf8");
    expect(html.match(/<script\b[^>]*>/g)).toEqual([
      expect.stringMatching(/^<script type="module" crossorigin src="\.\/assets\/index-[\w-]+\.js">$/),
    ]);
    expect(html.match(/<link\b[^>]*>/g)).toEqual([
      expect.stringMatching(/^<link rel="stylesheet" crossorigin href="\.\/assets\/style-[\w-]+\.css">$/),
    ]);
    expect(readFileSync(resolve(dist, "robots.txt"), "utf8")).toBe("User-agent: *\nAllow: /\n");
  });

  it("boots under the policy, skips the intro and shows the guard text", async () => {
    const driver = session.driver;
    await driver.get(`${server.origin}/index.html`);
    expect(await driver.getTitle()).toBe("Velmorant Wallet");

    const deadline = Date.now() + 20000;
    let state: string | null = null;
    while (Date.now() < deadline) {
      state = await driver.executeScript<string | null>(
        "const p = document.querySelector('[data-testid=native-boundary]'); return p ? p.dataset.state : null;",
      );
      if (state !== null && state !== "checking") break;
      await new Promise((r) => setTimeout(r, 100));
    }
    expect(state).toBe("unavailable");
    expect(await driver.executeScript<string>("return document.querySelector('[data-testid=native-boundary]').textContent")).toBe(GUARD);
    expect(await driver.executeScript<boolean>("return document.querySelector('.qor-intro') === null")).toBe(true);
    expect(await driver.executeScript<string>("return getComputedStyle(document.body).backgroundColor")).toBe("rgb(8, 9, 10)");
  });

  it("a page on an ordinary origin cannot reach a native command, even with a host object", async () => {
    const driver = session.driver;
    const outcome = await driver.executeAsyncScript<{ rejected: string; invoked: boolean }>(`
      const done = arguments[arguments.length - 1];
      let invoked = false;
      window.__VELMORANT_DESKTOP__ = true;
      window.__VELMORANT_HOST__ = { invoke: async () => { invoked = true; return null; }, listen: async () => () => {} };
      const link = [...document.querySelectorAll('link[rel=modulepreload]')].map((e) => e.href).find((h) => /native-wallet-/.test(h));
      import(link).then((module) => {
        const bridge = Object.values(module).find((v) => v && typeof v === "object" && typeof v.status === "function");
        return bridge.status();
      }).then(() => done({ rejected: "", invoked }), (error) => done({ rejected: error.message, invoked }));
    `);
    expect(outcome).toEqual({ rejected: GUARD, invoked: false });
  });
});
