// The built page in WebKitGTK without the desktop program: the driver's default browser loads it
// from a loopback server under the window's content security policy. Runs on request only
// (VELMORANT_E2E_SMOKE=1, inside a display).

import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSession, type DriverSession } from "./driver";
import { acceptTermsIfShown } from "./pages/terms-screen";
import { placeStyleSample } from "./pages/style-sample";
import { serveDirectory } from "./static-server";

const GUARD = "Native wallet boundary unavailable. Open Velmorant in the desktop app; browser signing is disabled.";
// The built page: the package's own build, or another build's folder (VELMORANT_E2E_DIST).
const dist = process.env.VELMORANT_E2E_DIST ?? resolve(fileURLToPath(new URL(".", import.meta.url)), "../dist/public");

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

  it("refers to one boot script and one style sheet under /assets/, both with crossorigin", () => {
    const html = readFileSync(resolve(dist, "index.html"), "utf8");
    expect(html.match(/<script\b[^>]*>/g)).toEqual([
      expect.stringMatching(/^<script type="module" crossorigin src="\/assets\/index-[\w-]+\.js">$/),
    ]);
    expect(html.match(/<link\b[^>]*>/g)).toEqual([
      expect.stringMatching(/^<link rel="stylesheet" crossorigin href="\/assets\/style-[\w-]+\.css">$/),
    ]);
    expect(readFileSync(resolve(dist, "robots.txt"), "utf8")).toBe("User-agent: *\nAllow: /\n");
  });

  it("boots under the policy, skips the intro and shows the native-wallet-required card", async () => {
    const driver = session.driver;
    await driver.get(`${server.origin}/index.html`);
    expect(await driver.getTitle()).toBe("Velmorant Wallet");
    // The browser's profile is new: the terms come first.
    await acceptTermsIfShown(driver);

    // Outside the desktop window the wallet-phase gate sends every path to the setup page, which
    // offers nothing but the card that says the desktop program is needed.
    const deadline = Date.now() + 60_000;
    let heading: string | null = null;
    while (Date.now() < deadline) {
      heading = await driver.executeScript<string | null>(
        "const h = document.querySelector('[data-screen=wallet-setup] h2'); return h ? h.textContent : null;",
      );
      if (heading !== null) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    expect(heading).toBe("Native Wallet Required");
    expect(await driver.executeScript<string>("return location.pathname")).toBe("/wallet-setup");
    expect(await driver.executeScript<number>("return document.querySelectorAll('[data-screen=wallet-setup] button').length")).toBe(0);
    expect(await driver.executeScript<boolean>("return document.querySelector('.qor-intro') === null")).toBe(true);
    // The index page paints #08090a before the sheet loads; outside a session the theme is dark.
    expect(await driver.executeScript<string>("return getComputedStyle(document.documentElement).backgroundColor")).toBe("rgb(8, 9, 10)");
    expect(await driver.executeScript<boolean>("return document.documentElement.classList.contains('dark')")).toBe(true);
    expect(await driver.executeScript<string>("return getComputedStyle(document.body).backgroundColor")).toBe("rgb(14, 15, 17)");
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

  it("styles cards by palette: white in the light theme, the surface gradient under the class dark", async () => {
    const sample = await placeStyleSample(session.driver);
    try {
      await sample.setDocument({ dark: false });
      expect(await sample.read("card", ["background-color", "background-image", "border-top-left-radius"])).toEqual({
        "background-color": "rgb(255, 255, 255)",
        "background-image": "none",
        "border-top-left-radius": "8.8px",
      });
      await sample.setDocument({ dark: true });
      const dark = await sample.read("card", ["background-image", "border-top-left-radius", "border-top-color"]);
      expect(dark["background-image"]).toMatch(/^linear-gradient\(145deg, rgb\(21, 34, 51\)(?: 0%)?, rgb\(17, 27, 41\) 70%\)$/);
      expect(dark["border-top-left-radius"]).toBe("10px");
      expect(dark["border-top-color"]).toBe("rgb(48, 65, 86)");
      expect(await session.driver.executeScript<string>("return getComputedStyle(document.body).backgroundColor")).toBe(
        "rgb(14, 15, 17)",
      );
      // data-theme="dark" on an ancestor of the root brings the overrides without the dark palette.
      await sample.setDocument({ dark: false, dataTheme: "dark" });
      expect((await sample.read("card", ["background-image"]))["background-image"]).toMatch(/^linear-gradient\(145deg/);
      expect(await session.driver.executeScript<string>("return getComputedStyle(document.body).backgroundColor")).toBe(
        "rgb(255, 255, 255)",
      );
    } finally {
      await sample.setDocument({ dark: false, dataTheme: null });
      await sample.remove();
    }
  });

  it("right to left: the sidebar's border moves to its left, it sits on the right, technical values stay left to right", async () => {
    const sample = await placeStyleSample(session.driver);
    try {
      expect(await sample.read("aside", ["border-left-width", "border-right-width"])).toEqual({
        "border-left-width": "0px",
        "border-right-width": "1px",
      });
      await sample.setDocument({ dir: "rtl" });
      expect(await sample.read("aside", ["border-left-width", "border-right-width", "border-left-style"])).toEqual({
        "border-left-width": "1px",
        "border-right-width": "0px",
        "border-left-style": "solid",
      });
      const box = await sample.box("aside");
      expect(Math.round(box.right)).toBe(Math.round(box.rowRight));
      expect(await sample.read("technical", ["direction", "unicode-bidi", "font-variant-numeric"])).toEqual({
        direction: "ltr",
        "unicode-bidi": "plaintext",
        "font-variant-numeric": "tabular-nums",
      });
    } finally {
      await sample.setDocument({ dir: "ltr" });
      await sample.remove();
    }
  });

  it("password-gated buttons take their own colours over every other rule, in both states and themes", async () => {
    const sample = await placeStyleSample(session.driver);
    const grey = { "background-color": "rgb(48, 54, 64)", color: "rgb(137, 147, 161)", opacity: "1", "border-top-color": "rgb(65, 73, 86)" };
    const blue = { "background-color": "rgb(36, 89, 196)", color: "rgb(255, 255, 255)", "border-top-color": "rgb(70, 121, 223)" };
    try {
      for (const dark of [false, true]) {
        await sample.setDocument({ dark });
        await sample.setDisabled("policy", true);
        expect(await sample.waitFor("policy", grey)).toEqual(grey);
        await sample.setDisabled("policy", false);
        expect(await sample.waitFor("policy", blue)).toEqual(blue);
      }
    } finally {
      await sample.setDocument({ dark: false });
      await sample.remove();
    }
  });

  it("loads the self-hosted fonts under the policy's font sources", async () => {
    const statuses = await session.driver.executeAsyncScript<string[]>(`
      const done = arguments[arguments.length - 1];
      Promise.all(['400 16px "Inter"', '600 16px "Inter"', '400 16px "Space Mono"', '700 16px "Space Mono"'].map((font) => document.fonts.load(font, "0")))
        .then((sets) => done(sets.map((faces) => faces.map((face) => face.status).join(","))), (error) => done([String(error)]));
    `);
    expect(statuses).toEqual(["loaded", "loaded", "loaded", "loaded"]);
  });

  it("sidebar links carry the ring on a registered angle, invisible until hovered, then turning once in steps and resting", async () => {
    const sample = await placeStyleSample(session.driver);
    try {
      expect(await sample.read("link", ["--qor-neon-angle", "position", "isolation", "min-height"])).toEqual({
        "--qor-neon-angle": "0deg",
        position: "relative",
        isolation: "isolate",
        "min-height": "48px",
      });
      const ring = await sample.read("link", ["opacity", "background-image", "padding-top"], "::after");
      expect(ring.opacity).toBe("0");
      expect(ring["background-image"]).toMatch(/^conic-gradient\((?:from 0deg, )?rgba\(30, 100, 220, 0\.15\) 0deg/);
      expect(ring["padding-top"]).toBe("1.25px");
      await sample.hover("link");
      expect(await sample.waitUntil("link", "opacity", (value) => value === "1", "::after")).toBe("1");
      expect(await sample.waitUntil("link", "--qor-neon-angle", (value) => value !== "0deg", "::after")).toMatch(/^[\d.]+deg$/);
      // one turn in 24 steps (each step a repaint of the window), then the ring rests where it
      // began while the pointer stays: no endless repaint
      expect(await sample.read("link", ["animation-iteration-count", "animation-duration", "animation-timing-function"], "::after")).toEqual({
        "animation-iteration-count": "1",
        "animation-duration": "3s",
        "animation-timing-function": "steps(24)",
      });
      expect(await sample.waitUntil("link", "--qor-neon-angle", (value) => value === "0deg", "::after")).toBe("0deg");
      expect(await session.driver.executeScript<number>("return document.getAnimations().filter((a) => a.effect?.target?.closest?.('#style-sample') && a.playState === 'running').length;")).toBe(0);
    } finally {
      await sample.remove();
    }
  });
});
