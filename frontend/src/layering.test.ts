// The folders' dependency direction: the app may use features, features use the layers below
// them but not each other, the kit is a leaf, and only three modules talk to the host object.

import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, posix, relative, sep } from "node:path";
import { describe, expect, it } from "vitest";

const SOURCE = __dirname;

function sourceFiles(directory = SOURCE): string[] {
  return readdirSync(directory, { withFileTypes: true }).flatMap((entry) => {
    const path = join(directory, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [relative(SOURCE, path).split(sep).join("/")] : [];
  });
}

/** The source files a file imports by relative path, as paths under src/ ("x/y.ts"). */
function relativeImports(file: string, files: ReadonlySet<string>): string[] {
  const text = readFileSync(join(SOURCE, file), "utf8");
  const specifiers = [...text.matchAll(/(?:from\s+|import\s*\(\s*|import\s+)["'](\.{1,2}\/[^"']+)["']/g)].map((m) => m[1]!);
  return specifiers.map((specifier) => {
    const base = posix.normalize(posix.join(posix.dirname(file), specifier));
    const match = [`${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`, base].find((c) => files.has(c));
    return match ?? base;
  });
}

function forbidden(from: string, to: string): boolean {
  const [fromTop, fromFeature] = from.split("/");
  const [toTop, toFeature] = to.split("/");
  if (toTop === "features") return fromTop !== "app" && !(fromTop === "features" && fromFeature === toFeature);
  if (toTop === "app") return !["app", "boot.ts"].includes(fromTop!);
  if (fromTop === "ui") return toTop !== "ui";
  if (to === "host.ts") return !["desktop.ts", "native-wallet.ts", "interface-scale.ts"].includes(from);
  return false;
}

describe("layering", () => {
  const files = sourceFiles();
  const known = new Set(files);

  it("finds the source tree", () => {
    expect(files).toContain("i18n/index.ts");
    expect(dirname(join(SOURCE, "ui/cn.ts"))).toBe(join(SOURCE, "ui"));
  });

  it.each([
    ["ui/button.tsx", "i18n/index.ts", true],
    ["i18n/index.ts", "features/send/page.tsx", true],
    ["features/send/page.tsx", "features/receive/page.tsx", true],
    ["features/send/page.tsx", "features/send/form.tsx", false],
    ["app/routes.tsx", "features/send/page.tsx", false],
    ["features/send/page.tsx", "app/routes.tsx", true],
    ["api/client.ts", "host.ts", true],
    ["desktop.ts", "host.ts", false],
    ["features/send/page.tsx", "ui/button.tsx", false],
  ])("the rule refuses %s -> %s: %s", (from, to, refused) => {
    expect(forbidden(from, to)).toBe(refused);
  });

  it.each(files.map((file) => [file]))("%s imports only downward", (file) => {
    for (const target of relativeImports(file, known)) expect(forbidden(file, target), `${file} -> ${target}`).toBe(false);
  });
});
