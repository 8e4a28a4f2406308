// The accessibility check of a screen in the real window: axe-core injected through WebDriver and
// run on the document (or one element). Only the test process carries axe-core; the shipped page
// never does. Text that axe cannot judge for contrast (on a gradient, an image or a translucent
// layer: its "incomplete" results) is measured against the window's own pixels instead, so such
// text fails the check as a violation would.

import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { createRequire } from "node:module";
import type { WebDriver } from "selenium-webdriver";
import { ARTIFACTS_DIR } from "./pages/window";
import { decodePng, type DecodedPng } from "./png";

const require = createRequire(import.meta.url);
let axeSource: string | undefined;

export interface AxeViolation {
  id: string;
  impact: string | null;
  help: string;
  nodes: string[];
  /** What axe says of each node, in the order of `nodes` (for a contrast failure: the colours and the ratio). */
  summaries?: string[];
}

// The library's own text is sent as the body of a WebDriver script: the driver evaluates it in
// the page, so the window's content security policy (no eval, scripts from 'self' only) is not
// asked to admit it.
const RUN_AXE = `
const done = arguments[arguments.length - 1];
const selector = arguments[0];
if (!window.axe) { done({ error: "axe-core is not in the page" }); return; }
const context = selector ? document.querySelector(selector) : document;
if (!context) { done({ error: "nothing matches " + selector }); return; }
// A popover or dialog still fading in has a lowered opacity, which axe reads as lowered contrast:
// finite animations (enter and leave transitions) are let finish first; endless ones (spinners) are
// not waited for. Two frames pass first, so that an animation whose state was set just before this
// script (a dialog that opened in the same task) has started and is among them.
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined)));
const settled = () => {
  const finite = document.getAnimations().filter((a) => {
    const timing = a.effect && a.effect.getComputedTiming();
    return a.playState === "running" && timing && Number.isFinite(timing.endTime);
  });
  return Promise.all(finite.map((a) => a.finished.catch(() => undefined)));
};
frame().then(frame).then(settled)
  .then(() => window.axe.run(context, { resultTypes: ["violations", "incomplete"], runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] } }))
  .then((result) => done({ violations: result.violations.map((v) => ({
      id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => n.target.join(" ")),
      summaries: v.nodes.map((n) => n.failureSummary || "") })),
    unjudgedContrast: result.incomplete.filter((v) => v.id === "color-contrast").flatMap((v) => v.nodes.map((n) => ({
      target: n.target.join(" "),
      reason: ((n.any || []).find((c) => c.id === "color-contrast") || { data: {} }).data?.messageKey || "" }))) }),
        (error) => done({ error: String(error) }));
`;

/** Why axe left a text unjudged where the text itself is the reason: nothing in the pixels to measure. */
const NOT_MEASURED = new Set(["shortTextContent", "nonBmp", "equalRatio"]);

// The boxes of an element's own lines of text (its text nodes, not its children's), in the viewport.
// Shared by the page scripts below.
const TEXT_LINES = `
const textLines = (element) => {
  const range = document.createRange();
  const lines = [];
  for (const node of element.childNodes) {
    if (node.nodeType !== Node.TEXT_NODE || node.textContent.trim() === "") continue;
    range.selectNodeContents(node);
    for (const r of range.getClientRects()) if (r.width > 0 && r.height > 0) lines.push({ x: r.left, y: r.top, w: r.width, h: r.height });
  }
  return lines;
};
`;

// Marks the unjudged texts and hides their glyphs (and the underline drawn in their colour), so a
// screenshot shows what lies behind them. Answers, per text: its colour with the opacity of its
// ancestors folded in, the boxes of its own lines, whether it counts as large text, and whether
// another element covers it (text under a dialog's backdrop is not judged).
const HIDE_TEXTS = `${TEXT_LINES}
const targets = arguments[0];
const style = document.createElement("style");
style.id = "velmorant-contrast-probe";
style.textContent = "[data-contrast-probe], [data-contrast-probe] * { color: transparent !important; -webkit-text-fill-color: transparent !important; text-shadow: none !important; text-decoration-color: transparent !important; caret-color: transparent !important; transition: none !important; }";
// any CSS colour (the utilities' oklch() among them) as the sRGB the screen draws, through a canvas
const canvas = document.createElement("canvas");
canvas.width = 1;
canvas.height = 1;
const paint = canvas.getContext("2d", { willReadFrequently: true });
const srgb = (css) => {
  paint.clearRect(0, 0, 1, 1);
  paint.fillStyle = "#000";
  paint.fillStyle = css;
  paint.fillRect(0, 0, 1, 1);
  const [r, g, b, a] = paint.getImageData(0, 0, 1, 1).data;
  return "rgba(" + r + ", " + g + ", " + b + ", " + a / 255 + ")";
};
const probes = targets.map((target, index) => {
  const element = document.querySelector(target);
  if (!element) return null;
  const view = getComputedStyle(element);
  const colour = srgb(view.color);
  let opacity = 1;
  for (let at = element; at; at = at.parentElement) opacity *= Number(getComputedStyle(at).opacity);
  const size = parseFloat(view.fontSize);
  const weight = Number(view.fontWeight) || 400;
  const large = size >= 24 || (size >= 18.66 && weight >= 700);
  const lines = textLines(element);
  element.setAttribute("data-contrast-probe", String(index));
  return { target, colour, opacity, large, lines };
});
document.head.appendChild(style);
return probes;
`;

// Brings a text into view and answers its lines' boxes in the viewport now, and whether the text is
// the topmost element at the middle of its first line.
const PLACE_TEXT = `${TEXT_LINES}
const element = document.querySelector('[data-contrast-probe="' + arguments[0] + '"]');
if (!element) return null;
const box = element.getBoundingClientRect();
const moved = box.top < 0 || box.left < 0 || box.bottom > window.innerHeight || box.right > window.innerWidth;
if (moved) element.scrollIntoView({ block: "center", inline: "nearest" });
const lines = textLines(element);
const first = lines[0];
const top = first ? document.elementFromPoint(first.x + first.w / 2, first.y + first.h / 2) : null;
const covered = !top || !(top === element || element.contains(top) || top.contains(element));
return { lines, covered, moved, width: window.innerWidth };
`;

const SHOW_TEXTS = `
document.getElementById("velmorant-contrast-probe")?.remove();
for (const element of document.querySelectorAll("[data-contrast-probe]")) element.removeAttribute("data-contrast-probe");
`;

type Rgba = [number, number, number, number];

function parseColour(text: string): Rgba | null {
  const match = /^rgba?\(([^)]+)\)$/.exec(text.trim());
  if (match === null) return null;
  const parts = match[1]!.split(/[\s,/]+/).filter((part) => part !== "").map(Number);
  if (parts.length < 3 || parts.some((part) => !Number.isFinite(part))) return null;
  return [parts[0]!, parts[1]!, parts[2]!, parts[3] ?? 1];
}

function luminance(r: number, g: number, b: number): number {
  const channel = (value: number) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

/**
 * The text's contrast against the pixels behind its lines: the contrast at the darkest or lightest
 * stretch of its background, with a translucent text colour blended over each pixel. Only the
 * middle half of each line's height is read, where the glyphs' bodies are (a neighbouring field's
 * focus ring may reach into a line box's foot), and the lowest 5 % set aside for anti-aliased edges.
 */
export function contrastAgainstPixels(png: DecodedPng, scale: number, colour: Rgba, lines: readonly { x: number; y: number; w: number; h: number }[]): number | null {
  const ratios: number[] = [];
  const alpha = colour[3];
  for (const line of lines) {
    const x0 = Math.max(0, Math.ceil(line.x * scale));
    const y0 = Math.max(0, Math.ceil((line.y + line.h / 4) * scale));
    const x1 = Math.min(png.width, Math.floor((line.x + line.w) * scale));
    const y1 = Math.min(png.height, Math.floor((line.y + (3 * line.h) / 4) * scale));
    for (let y = y0; y < y1; y += 1) {
      for (let x = x0; x < x1; x += 1) {
        const at = (y * png.width + x) * 4;
        const [r, g, b] = [png.pixels[at]!, png.pixels[at + 1]!, png.pixels[at + 2]!];
        const text = luminance(alpha * colour[0] + (1 - alpha) * r, alpha * colour[1] + (1 - alpha) * g, alpha * colour[2] + (1 - alpha) * b);
        const behind = luminance(r, g, b);
        ratios.push((Math.max(text, behind) + 0.05) / (Math.min(text, behind) + 0.05));
      }
    }
  }
  if (ratios.length === 0) return null;
  ratios.sort((a, b) => a - b);
  return ratios[Math.floor(ratios.length * 0.05)]!;
}

interface UnjudgedText {
  target: string;
  reason: string;
}

/** The unjudged texts whose pixels read below AA, as violations of their own rule. */
async function pixelContrastViolations(driver: WebDriver, texts: readonly UnjudgedText[]): Promise<AxeViolation[]> {
  const measured = texts.filter((text) => !NOT_MEASURED.has(text.reason));
  if (measured.length === 0) return [];
  const probes = await driver.executeScript<Array<{ target: string; colour: string; opacity: number; large: boolean } | null>>(HIDE_TEXTS, measured.map((text) => text.target));
  const failures: { target: string; summary: string }[] = [];
  let png: DecodedPng | undefined;
  let shot: string | undefined;
  try {
    // two frames, so the hidden glyphs are off the screen before it is taken
    await driver.executeAsyncScript("const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
    for (const [index, probe] of probes.entries()) {
      if (probe === null) continue;
      const colour = parseColour(probe.colour);
      if (colour === null) {
        failures.push({ target: probe.target, summary: `text colour ${probe.colour} could not be read` });
        continue;
      }
      colour[3] *= probe.opacity;
      const place = await driver.executeScript<{ lines: { x: number; y: number; w: number; h: number }[]; covered: boolean; moved: boolean; width: number } | null>(PLACE_TEXT, String(index));
      if (place === null || place.lines.length === 0 || place.covered) continue;
      // one screenshot serves every text in view until a text has to be scrolled to
      if (place.moved || png === undefined) {
        await driver.executeAsyncScript("const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
        shot = await driver.takeScreenshot();
        png = decodePng(Buffer.from(shot, "base64"));
      }
      const ratio = contrastAgainstPixels(png, png.width / place.width, colour, place.lines);
      const needed = probe.large ? 3 : 4.5;
      if (ratio !== null && ratio < needed) {
        // the screen as measured (the judged texts hidden) is kept as evidence
        mkdirSync(ARTIFACTS_DIR, { recursive: true });
        const evidence = resolve(ARTIFACTS_DIR, `contrast-pixels-${Date.now()}.png`);
        writeFileSync(evidence, shot!, "base64");
        const box = place.lines[0]!;
        failures.push({
          target: probe.target,
          summary: `contrast against the pixels behind it ${ratio.toFixed(2)}:1, needs ${needed}:1 (text ${probe.colour}; axe: ${measured[index]!.reason}; line at ${Math.round(box.x)},${Math.round(box.y)} ${Math.round(box.w)}x${Math.round(box.h)} in ${evidence})`,
        });
      }
    }
  } finally {
    await driver.executeScript(SHOW_TEXTS);
    // two frames again, so the texts are back on the screen before anything else looks at it
    await driver.executeAsyncScript("const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
  }
  if (failures.length === 0) return [];
  return [{
    id: "color-contrast-pixels",
    impact: "serious",
    help: "Text on a gradient, image or translucent layer must read at WCAG AA against the pixels behind it",
    nodes: failures.map((failure) => failure.target),
    summaries: failures.map((failure) => failure.summary),
  }];
}

/** Every violation axe-core finds, whatever its impact. */
export async function axeViolations(driver: WebDriver, selector?: string): Promise<AxeViolation[]> {
  axeSource ??= readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
  const injected = await driver.executeScript<boolean>(`if (!window.axe) {\n${axeSource}\n}\nreturn typeof window.axe === "object";`);
  if (!injected) throw new Error("axe-core could not be injected into the window");
  const outcome = await driver.executeAsyncScript<{ violations?: AxeViolation[]; unjudgedContrast?: UnjudgedText[]; error?: string }>(RUN_AXE, selector ?? null);
  if (outcome.error !== undefined) throw new Error(outcome.error);
  return [...(outcome.violations ?? []), ...(await pixelContrastViolations(driver, outcome.unjudgedContrast ?? []))];
}

/** The serious and critical violations: the ones a screen must not have. */
export async function seriousViolations(driver: WebDriver, selector?: string): Promise<AxeViolation[]> {
  return (await axeViolations(driver, selector)).filter((v) => v.impact === "serious" || v.impact === "critical");
}
