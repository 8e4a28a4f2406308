// Input as a keyboard and a mouse make it: key presses and pointer clicks sent through the X
// server's XTest extension (xdotool) on the run's virtual display. The window hands them to the
// page at its own pace, unlike the driver's actions, which wait until each one has been handled;
// only these show what a fast typist meets when the window falls behind.

import { execFile } from "node:child_process";
import { promisify } from "node:util";
import type { WebDriver, WebElement } from "selenium-webdriver";
import { waitUntil } from "./window";

const execFileAsync = promisify(execFile);

/** Runs xdotool with these arguments on the run's display and returns what it printed. */
export async function xdotool(args: readonly (string | number)[]): Promise<string> {
  if ((process.env.DISPLAY ?? "") === "") throw new Error("DISPLAY is not set: native input needs the run's virtual display");
  try {
    const { stdout } = await execFileAsync("xdotool", args.map(String), { timeout: 120_000 });
    return stdout;
  } catch (error) {
    const failure = error as { code?: unknown; stderr?: string };
    if (failure.code === "ENOENT") throw new Error("xdotool is not installed (scripts/install-deps.sh installs it)");
    throw new Error(`xdotool ${args.slice(0, 3).join(" ")} …: ${failure.stderr?.trim() || String(error)}`);
  }
}

/** The xdotool key names that type this text (lower-case letters, digits and the point). */
export function keyNames(text: string): string[] {
  return [...text].map((char) => {
    if (/^[a-z0-9]$/.test(char)) return char;
    if (char === ".") return "period";
    throw new Error(`no key name for ${JSON.stringify(char)}`);
  });
}

export interface ProgramWindow {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The program's largest shown X window (its top-level window) and where it is on the screen. */
export async function programWindow(pid: number): Promise<ProgramWindow> {
  return waitUntil(async () => {
    const ids = (await xdotool(["search", "--onlyvisible", "--pid", pid])).split("\n").filter((id) => id !== "");
    let largest: ProgramWindow | undefined;
    for (const id of ids) {
      const shell = await xdotool(["getwindowgeometry", "--shell", id]);
      const value = (name: string) => Number(/^(\w+)=(-?\d+)$/m.exec(shell.split("\n").find((line) => line.startsWith(`${name}=`)) ?? "")?.[2]);
      const found = { id, x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
      if (largest === undefined || found.width * found.height > largest.width * largest.height) largest = found;
    }
    return largest;
  }, `a shown window of process ${pid}`, 60_000);
}

/** Gives the window the keyboard (there is no window manager on the virtual display to do it). */
export async function focusWindow(window: ProgramWindow): Promise<void> {
  await xdotool(["windowraise", window.id, "windowfocus", "--sync", window.id]);
}

/** Screen pixel = origin + scale × the page's CSS pixel, on each axis. */
export interface ScreenMap {
  x0: number;
  y0: number;
  scale: number;
}

const POINTER_RECORDER = `
if (window.__velmorantPointer === undefined) {
  window.__velmorantPointer = null;
  window.addEventListener("mousemove", (event) => {
    const target = event.target;
    window.__velmorantPointer = { x: event.clientX, y: event.clientY, target: target?.dataset?.testid || target?.id || target?.tagName || "" };
  }, { capture: true });
}
window.__velmorantPointer = null;
`;

interface PointerSeen {
  x: number;
  y: number;
  target: string;
}

/** Moves the pointer to this screen point and returns where, and over what, the page saw it. */
async function pointerSeen(driver: WebDriver, x: number, y: number): Promise<PointerSeen> {
  await driver.executeScript(POINTER_RECORDER);
  await xdotool(["mousemove", "--sync", Math.round(x), Math.round(y)]);
  return waitUntil(
    () => driver.executeScript<PointerSeen | null>("return window.__velmorantPointer;"),
    `the page to see the pointer at ${Math.round(x)},${Math.round(y)}`,
    60_000,
  );
}

/**
 * Where the page sits on the screen, measured rather than assumed: the pointer is moved to two
 * points inside the window and the page says where it saw each one (this takes in the window's
 * place, its frame, the device pixel ratio and the page's zoom alike).
 */
export async function mapPageToScreen(driver: WebDriver, window: ProgramWindow): Promise<ScreenMap> {
  const a = { x: window.x + window.width * 0.3, y: window.y + window.height * 0.4 };
  const b = { x: window.x + window.width * 0.7, y: window.y + window.height * 0.6 };
  const seenA = await pointerSeen(driver, a.x, a.y);
  const seenB = await pointerSeen(driver, b.x, b.y);
  const scale = (Math.round(b.x) - Math.round(a.x)) / (seenB.x - seenA.x);
  if (!Number.isFinite(scale) || scale <= 0) throw new Error(`the page saw the pointer at ${JSON.stringify([seenA, seenB])}`);
  return { x0: Math.round(a.x) - scale * seenA.x, y0: Math.round(a.y) - scale * seenA.y, scale };
}

/**
 * The screen point at the centre of this element, checked: the pointer is moved there and the
 * page must see it over the element (identified by its test id or id), so a click lands in it.
 */
export async function screenCentre(driver: WebDriver, map: ScreenMap, element: WebElement, name: string): Promise<{ x: number; y: number }> {
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' });", element);
  const box = await driver.executeScript<{ x: number; y: number }>(
    "const r = arguments[0].getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };",
    element,
  );
  const point = { x: Math.round(map.x0 + map.scale * box.x), y: Math.round(map.y0 + map.scale * box.y) };
  const seen = await pointerSeen(driver, point.x, point.y);
  if (seen.target !== name) throw new Error(`the pointer at ${point.x},${point.y} is over "${seen.target}", not ${name}`);
  return point;
}
