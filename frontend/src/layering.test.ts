// The folders' dependency direction: the entry script starts the boot path, the boot path starts
// the app, the app may use features, features use the layers below them but not each other. The
// native bridge sits under all of them and uses only the plain helpers; the kit and the helpers
// are leaves, and only three of the bridge's modules talk to the host object.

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

/** The bridge's modules that use the host object itself; every other module goes through them. */
const HOST_USERS = ["native-bridge/desktop.ts", "native-bridge/native-wallet.ts", "native-bridge/interface-scale.ts"];

function forbidden(from: string, to: string): boolean {
  const [fromTop, fromFeature] = from.split("/");
  const [toTop, toFeature] = to.split("/");
  if (toTop === "features") return fromTop !== "app" && !(fromTop === "features" && fromFeature === toFeature);
  if (toTop === "app") return fromTop !== "app" && from !== "boot/boot.ts";
  if (toTop === "boot") return fromTop !== "boot" && from !== "main.ts";
  if (fromTop === "ui") return toTop !== "ui";
  if (fromTop === "lib") return toTop !== "lib";
  if (to === "native-bridge/host.ts") return !HOST_USERS.includes(from);
  if (fromTop === "native-bridge") return !["native-bridge", "lib"].includes(toTop!);
  return false;
}

describe("layering", () => {
  const files = sourceFiles();
  const known = new Set(files);

  it("finds the source tree", () => {
    expect(files).toContain("i18n/index.ts");
    expect(files).toEqual(expect.arrayContaining(["boot/boot.ts", "native-bridge/host.ts", ...HOST_USERS]));
    expect(dirname(join(SOURCE, "ui/cn.ts"))).toBe(join(SOURCE, "ui"));
  });

  it.each([
    ["ui/button.tsx", "i18n/index.ts", true],
    ["i18n/index.ts", "features/send/page.tsx", true],
    ["features/send/page.tsx", "features/receive/page.tsx", true],
    ["features/send/page.tsx", "features/send/form.tsx", false],
    ["app/routes.tsx", "features/send/page.tsx", false],
    ["features/send/page.tsx", "app/routes.tsx", true],
    ["api/client.ts", "native-bridge/host.ts", true],
    ["native-bridge/desktop.ts", "native-bridge/host.ts", false],
    ["native-bridge/native-records.ts", "native-bridge/host.ts", true],
    ["native-bridge/native-wallet.ts", "lib/password-lockout.ts", false],
    ["native-bridge/native-wallet.ts", "session/desktop-session.ts", true],
    ["native-bridge/desktop.ts", "i18n/index.ts", true],
    ["lib/password-lockout.ts", "native-bridge/native-wallet.ts", true],
    ["features/send/page.tsx", "native-bridge/native-wallet.ts", false],
    ["main.ts", "boot/boot.ts", false],
    ["app/app.tsx", "boot/boot.ts", true],
    ["boot/boot.ts", "app/app.tsx", false],
    ["boot/startup-intro.tsx", "app/app.tsx", true],
    ["features/send/page.tsx", "ui/button.tsx", false],
  ])("the rule refuses %s -> %s: %s", (from, to, refused) => {
    expect(forbidden(from, to)).toBe(refused);
  });

  it.each(files.map((file) => [file]))("%s imports only downward", (file) => {
    for (const target of relativeImports(file, known)) expect(forbidden(file, target), `${file} -> ${target}`).toBe(false);
  });
});
