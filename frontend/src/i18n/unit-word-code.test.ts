// The code takes the unit word of a figure from the locale's table: no screen appends its own
// "sats" to a number (a template, a string or JSX text), so the word on a figure is always the one
// the locale's texts use.

import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { satsFigure } from "../features/send/amounts";
import { satsUnit } from "./lookups";
import { loadLocaleTables } from "./registry";

const SOURCE = join(import.meta.dirname, "..");

// a figure followed by a written-out unit: `${n} sats`, a " sats" string, {n} sats</…>
const HARD_CODED_UNIT = [/\$\{[^}]*\}\s?sats\b/, /["'`] sats["'`]/, /\}\s+sats\s*</];

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    // the tables themselves (and their lookups) are where the word lives
    if (entry.isDirectory()) return path === join(SOURCE, "i18n") ? [] : sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

describe("the unit word in code", () => {
  it("is never written into a figure by hand", () => {
    const hits = sourceFiles(SOURCE).flatMap((path) =>
      readFileSync(path, "utf8")
        .split("\n")
        .map((line, index) => [line, index] as const)
        .filter(([line]) => !/^\s*(\/\/|\*|\/\*)/.test(line) && HARD_CODED_UNIT.some((pattern) => pattern.test(line)))
        .map(([line, index]) => `${relative(SOURCE, path)}:${index + 1}: ${line.trim()}`),
    );
    expect(hits).toEqual([]);
  });

  it.each([
    ["en-US", "sats"],
    ["de", "sats"],
    ["ru", "сатоши"],
    ["pl", "satoshi"],
    ["ar", "ساتوشي"],
    ["fa", "ساتوشی"],
  ] as const)("%s figures end with the table's word %s", async (locale, word) => {
    await loadLocaleTables(locale);
    expect(satsUnit(locale)).toBe(word);
    expect(satsFigure(1234n, locale).endsWith(` ${word}`)).toBe(true);
  });
});
