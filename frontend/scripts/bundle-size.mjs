#!/usr/bin/env node
// Size report of the built page (run after `npm run build`): every JS and CSS file of dist/public
// gzipped, summed as the boot script, the initial set (what loads before the first interactive
// screen) and the total, and the images. Fails when a sum is over its budget. Sizes are
// deterministic, so a failure here is a real growth of the page.
//
//   node scripts/bundle-size.mjs [dist directory]

import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { gzipSync } from "node:zlib";

const KB = 1000;
// The initial set is a new profile's: its first screen is the terms, and the wallet's screens
// (a chunk the application module loads itself) come after it.
export const BUDGETS = { boot: 15 * KB, initial: 300 * KB, total: 900 * KB, images: 100 * KB };

/**
 * Source modules loaded at start besides the boot script's own loads (for example texts the
 * first screen verifies before it shows), as paths below frontend/.
 */
export const ALSO_INITIAL = [];

const IMAGE = /\.(png|jpe?g|gif|webp|avif|svg|ico)$/i;
const CODE = /\.(js|css)$/;

const dist = resolve(process.argv[2] ?? resolve(import.meta.dirname, "../dist"));
const publicDir = join(dist, "public");
const frontend = resolve(import.meta.dirname, "..");

function files(directory) {
  return readdirSync(directory, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? files(join(directory, entry.name)) : [join(directory, entry.name)],
  );
}

const gzipped = new Map();
function gzipSize(file) {
  if (!gzipped.has(file)) gzipped.set(file, gzipSync(readFileSync(join(publicDir, file)), { level: 9 }).length);
  return gzipped.get(file);
}

const all = files(publicDir).map((path) => relative(publicDir, path).split("\\").join("/"));
const code = all.filter((file) => CODE.test(file));
const images = all.filter((file) => IMAGE.test(file));

const { chunks } = JSON.parse(readFileSync(join(dist, "bundle-graph.json"), "utf8"));
const byFile = new Map(chunks.map((chunk) => [chunk.file, chunk]));
// The index page's script; other entries (modules built to be loaded later) are not the boot.
const entry = chunks.find((chunk) => chunk.entry && chunk.source?.endsWith("/index.html")) ?? chunks.find((chunk) => chunk.entry);
if (entry === undefined) throw new Error("the chunk graph names no entry script");

/** A chunk with everything it imports statically, and the style sheets of each. */
function closure(file, into) {
  if (into.has(file)) return into;
  into.add(file);
  const chunk = byFile.get(file);
  for (const css of chunk?.css ?? []) into.add(css);
  for (const imported of chunk?.imports ?? []) closure(imported, into);
  return into;
}

const boot = closure(entry.file, new Set());
const initial = new Set(boot);
for (const loaded of entry.dynamicImports) closure(loaded, initial);
for (const source of ALSO_INITIAL) {
  const chunk = chunks.find((c) => c.source === resolve(frontend, source).split("\\").join("/"));
  if (chunk === undefined) throw new Error(`no chunk for ${source}`);
  closure(chunk.file, initial);
}
// The index page links the style sheet itself.
const html = readFileSync(join(publicDir, "index.html"), "utf8");
for (const [, href] of html.matchAll(/<link rel="stylesheet"[^>]*href="\.?\/([^"]+)"/g)) initial.add(href);

const sum = (list) => [...list].filter((file) => CODE.test(file)).reduce((total, file) => total + gzipSize(file), 0);
const rows = [
  ["boot script", sum([entry.file]), BUDGETS.boot],
  ["initial set", sum(initial), BUDGETS.initial],
  ["total", sum(code), BUDGETS.total],
  ["images", images.reduce((total, file) => total + statSync(join(publicDir, file)).size, 0), BUDGETS.images],
];

const kb = (bytes) => `${(bytes / KB).toFixed(1)} kB`;
console.log("Bundle size (JS and CSS gzipped at level 9; images as stored)");
for (const [name, size, budget] of rows) {
  console.log(`  ${name.padEnd(12)} ${kb(size).padStart(10)}  budget ${kb(budget).padStart(9)}${size > budget ? "  OVER BUDGET" : ""}`);
}
console.log(`  (${[...initial].filter((f) => CODE.test(f)).length} of ${code.length} JS/CSS files are in the initial set; ${all.length - code.length - images.length} other files, fonts included, are not counted)`);

const over = rows.filter(([, size, budget]) => size > budget);
if (over.length > 0) {
  console.error(`Over budget: ${over.map(([name]) => name).join(", ")}`);
  process.exit(1);
}
