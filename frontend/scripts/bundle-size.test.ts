import { execFile } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { afterEach, describe, expect, it } from "vitest";

const run = promisify(execFile);
const script = resolve(__dirname, "bundle-size.mjs");
let dist = "";

/** A built page: an entry that loads `app.js`, which loads `later.js` only on demand. */
function fakeBuild(sizes: { entry: number; app: number; later: number; image?: number }) {
  dist = mkdtempSync(join(tmpdir(), "bundle-size-"));
  mkdirSync(join(dist, "public/assets"), { recursive: true });
  const write = (file: string, bytes: number) => writeFileSync(join(dist, "public", file), randomBytes(bytes));
  write("assets/index.js", sizes.entry);
  write("assets/app.js", sizes.app);
  write("assets/later.js", sizes.later);
  write("assets/style.css", 100);
  if (sizes.image !== undefined) write("assets/logo.png", sizes.image);
  writeFileSync(
    join(dist, "public/index.html"),
    '<script type="module" src="/assets/index.js"></script><link rel="stylesheet" crossorigin href="/assets/style.css">',
  );
  const chunk = (file: string, entry: boolean, dynamicImports: string[]) => ({ file, entry, source: null, imports: [], dynamicImports, css: [] });
  writeFileSync(
    join(dist, "bundle-graph.json"),
    JSON.stringify({ chunks: [chunk("assets/index.js", true, ["assets/app.js"]), chunk("assets/app.js", false, ["assets/later.js"]), chunk("assets/later.js", false, [])] }),
  );
}

async function report(): Promise<{ code: number; output: string }> {
  try {
    const { stdout } = await run(process.execPath, [script, dist]);
    return { code: 0, output: stdout };
  } catch (error) {
    const failure = error as { code: number; stdout: string; stderr: string };
    return { code: failure.code, output: failure.stdout + failure.stderr };
  }
}

afterEach(() => rmSync(dist, { recursive: true, force: true }));

describe("bundle-size report", { timeout: 60_000 }, () => {
  it("counts the boot script's loads as initial and on-demand chunks only in the total", async () => {
    fakeBuild({ entry: 1000, app: 2000, later: 4000 });
    const { code, output } = await report();
    expect(code).toBe(0);
    const kb = (name: string) => Number(new RegExp(`${name}\\s+([\\d.]+) kB`).exec(output)?.[1]);
    expect(kb("boot script")).toBeCloseTo(1.0, 0);
    expect(kb("initial set")).toBeGreaterThan(3.0);
    expect(kb("initial set")).toBeLessThan(4.0);
    expect(kb("total")).toBeGreaterThan(7.0);
  });

  it.each([
    ["boot script", { entry: 16_000, app: 1, later: 1 }],
    ["initial set", { entry: 1, app: 380_000, later: 1 }],
    ["total", { entry: 1, app: 1, later: 901_000 }],
    ["images", { entry: 1, app: 1, later: 1, image: 101_000 }],
  ])("fails when the %s is over budget", async (name, sizes) => {
    fakeBuild(sizes);
    const { code, output } = await report();
    expect(code).toBe(1);
    expect(output).toContain(`Over budget: ${name}`);
  });
});
