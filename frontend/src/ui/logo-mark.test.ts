// One mark for the page, the window and the menu: the application icon that an install puts in
// the menu (desktop/install/…svg) and the page's favicon draw the same shapes in the same colours
// as the page's logo (logo.tsx). The window's own icon is drawn from the same figures in
// desktop/src/app/app_context.cpp, whose unit test checks its pixels.

import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const read = (path: string) => readFileSync(join(__dirname, path), "utf8");

/** The drawing of an SVG text (or of the JSX that writes one), written the same way for both. */
function drawing(text: string) {
  const attribute = (name: string) => [...text.matchAll(new RegExp(`\\s${name}="([^"]+)"`, "g"))].map((m) => m[1]);
  return {
    paths: attribute("d"),
    colours: [...text.matchAll(/(?:stop-?[cC]olor|fill|stroke)="(#[0-9a-fA-F]{6})"/g)].map((m) => m[1]!.toLowerCase()),
    shapes: [...text.matchAll(/<(rect|circle)\s([^>]*)\/>/g)].map(([, kind, attrs]) => {
      const numbers = [...attrs!.matchAll(/\s(x|y|width|height|rx|cx|cy|r|strokeWidth|stroke-width)="([\d.]+)"/g)];
      return `${kind} ${numbers.map(([, k, v]) => `${k!.replace("strokeWidth", "stroke-width")}=${v}`).join(" ")}`;
    }),
  };
}

describe("the application's mark", () => {
  const logo = read("logo.tsx");
  const mark = logo.slice(logo.indexOf("export function LogoMark"), logo.indexOf("export function Wordmark"));
  const page = drawing(mark);

  it("reads the page's logo", () => {
    expect(page.paths).toHaveLength(2);
    expect(page.shapes).toHaveLength(3);
    expect(page.colours).toContain("#3b82f6");
  });

  it.each([
    ["the installed icon", "../../../desktop/install/systems.quorvast.velmorant.svg"],
    ["the favicon", "../../public/favicon.svg"],
  ])("%s is the page's logo", (_name, path) => {
    expect(drawing(read(path))).toEqual(page);
  });
});
