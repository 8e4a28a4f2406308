// The real window as the desktop sees it: its X11 class is the one the menu entry names
// (StartupWMClass), so docks put it under its launcher, and it carries our icon. Read with xprop
// and xwininfo (Debian x11-utils) on the test's virtual display. Fails unless
// VELMORANT_DESKTOP_BINARY names the program.

import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DriverSession } from "./driver";
import { waitUntil } from "./pages/window";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { desktopBinary } from "./standin";

const binary = desktopBinary();
const here = dirname(fileURLToPath(import.meta.url));
const ENTRY = resolve(here, "../../desktop/install/systems.quorvast.velmorant.desktop.in");

const x11 = (tool: string, ...args: string[]) => execFileSync(tool, args, { encoding: "utf8", maxBuffer: 64 * 1024 * 1024 });

/** The ids of the top-level windows titled "Velmorant" (xwininfo: `0x… "Velmorant": (…)`). */
function velmorantWindows(): string[] {
  return x11("xwininfo", "-root", "-children")
    .split("\n")
    .flatMap((line) => /^\s*(0x[0-9a-f]+) "Velmorant": /.exec(line)?.[1] ?? []);
}

describe("the window on the desktop", () => {
  let session: DriverSession;
  let window = "";

  beforeAll(async () => {
    ({ session } = await startWindow(binary!, automationArgs(), freshDataDir("window-identity-")));
    window = await waitUntil(async () => velmorantWindows()[0], "the program's top-level window", 60_000);
  });

  afterAll(async () => {
    await session?.close();
  });

  it("has the class its menu entry names, and the program's name", () => {
    const wmClass = x11("xprop", "-id", window, "WM_CLASS");
    expect(wmClass.trim()).toBe('WM_CLASS(STRING) = "systems.quorvast.velmorant", "Velmorant"');
    const startupClass = /^StartupWMClass=(.*)$/m.exec(readFileSync(ENTRY, "utf8"))?.[1];
    expect(startupClass).toBe("Velmorant");
  });

  it("carries our icon in _NET_WM_ICON, 16 to 256 pixels: the page's mark, a light V on a blue badge", () => {
    // The property as 32-bit numbers: for each icon its width and height, then one ARGB pixel per
    // number, row by row.
    const text = x11("xprop", "-id", window, "-len", "4194304", "-notype", "-f", "_NET_WM_ICON", "32c", " $0+\n", "_NET_WM_ICON");
    const numbers = text.slice(text.indexOf("_NET_WM_ICON") + "_NET_WM_ICON".length).match(/\d+/g)?.map(Number) ?? [];
    const icons = new Map<number, number[]>();
    for (let at = 0; at + 2 <= numbers.length; ) {
      const [width, height] = [numbers[at]!, numbers[at + 1]!];
      expect(width).toBe(height);
      icons.set(width, numbers.slice(at + 2, at + 2 + width * height));
      at += 2 + width * height;
    }
    expect([...icons.keys()]).toEqual([256, 128, 64, 48, 32, 24, 16]);
    const largest = icons.get(256)!;
    expect(largest.length).toBe(256 * 256);
    const argb = (x: number, y: number) => {
      const value = largest[y * 256 + x]!;
      return { a: value >>> 24, r: (value >>> 16) & 0xff, g: (value >>> 8) & 0xff, b: value & 0xff };
    };
    expect(argb(0, 0).a).toBe(0); // outside the rounded badge
    expect(argb(255, 255).a).toBe(0);
    // The badge, and the space between the V's arms: opaque blue.
    for (const [x, y] of [[50, 50], [206, 206], [128, 100], [20, 128]] as const) {
      const { a, r, g, b } = argb(x, y);
      expect(a, `${x},${y}`).toBe(0xff);
      expect(b > g && g > r, `${x},${y}: ${r},${g},${b}`).toBe(true);
    }
    // The V's left arm and its point: the light face (#eff6ff).
    for (const [x, y] of [[80, 80], [128, 184]] as const) {
      const { a, r, g, b } = argb(x, y);
      expect([a, b], `${x},${y}`).toEqual([0xff, 0xff]);
      expect(r >= 0xe0 && g >= 0xe8, `${x},${y}: ${r},${g},${b}`).toBe(true);
    }
  });
});
