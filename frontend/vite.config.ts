/// <reference types="vitest/config" />
import { mkdirSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vite";

type ModuleInfoLookup = (id: string) => { isEntry: boolean; importers: readonly string[] } | null;

/** True for a source module that the index page reaches through static imports only. */
function isInBootScript(id: string, getModuleInfo: ModuleInfoLookup, seen = new Set<string>()): boolean {
  if (id.includes("node_modules") || id.includes("?") || id.endsWith(".css") || seen.has(id)) return false;
  seen.add(id);
  const info = getModuleInfo(id);
  if (info === null) return false;
  if (info.isEntry) return id.endsWith(".html");
  return info.importers.some((importer) => isInBootScript(importer, getModuleInfo, seen));
}

/** Where the build records its chunk graph for the size report (outside the embedded files). */
export const BUNDLE_GRAPH_FILE = "dist/bundle-graph.json";

/** Records every output chunk with its static and dynamic imports and the style sheets it loads. */
function bundleGraph(): Plugin {
  return {
    name: "velmorant-bundle-graph",
    apply: "build",
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).flatMap((output) =>
        output.type === "chunk"
          ? [
              {
                file: output.fileName,
                entry: output.isEntry,
                source: output.facadeModuleId === null ? null : output.facadeModuleId.replace(/\\/g, "/"),
                imports: output.imports,
                dynamicImports: output.dynamicImports,
                css: [...(output.viteMetadata?.importedCss ?? [])],
              },
            ]
          : [],
      );
      const target = resolve(__dirname, BUNDLE_GRAPH_FILE);
      mkdirSync(resolve(target, ".."), { recursive: true });
      writeFileSync(target, `${JSON.stringify({ chunks }, null, 2)}\n`);
    },
  };
}

// The build writes dist/public, which the desktop program embeds and serves from memory under
// velmorant://app/. Asset paths are absolute from the origin's root ("/assets/..."), so the page
// also loads when the window reloads on a nested route such as "/activity/analytics".
export default defineConfig({
  base: "/",
  plugins: [tailwindcss(), bundleGraph()],
  esbuild: { jsx: "automatic" },
  build: {
    outDir: "dist/public",
    emptyOutDir: true,
    assetsDir: "assets",
    target: "es2022",
    sourcemap: false,
    // Sizes are held by the gzipped budgets of `npm run size`, per chunk role; Vite's own
    // 500 kB note on the application chunk would only repeat that on every build.
    chunkSizeWarningLimit: 1024,
    rollupOptions: {
      // Dependencies' own notes to the bundler ("use client" directives, annotations in comments
      // it cannot place) are theirs to mend and change nothing in the page; ours still show.
      onwarn(warning, warn) {
        const fromDependency = warning.id?.includes("/node_modules/") ?? false;
        if (fromDependency && (warning.code === "MODULE_LEVEL_DIRECTIVE" || warning.code === "INVALID_ANNOTATION")) return;
        warn(warning);
      },
      // The contact book's operations are built as a module of their own with their exports
      // kept: the screens that show contacts load it, and so do the end-to-end tests.
      input: {
        index: fileURLToPath(new URL("./index.html", import.meta.url)),
        "contact-book": fileURLToPath(new URL("./src/features/contacts/contact-book.ts", import.meta.url)),
      },
      preserveEntrySignatures: "exports-only",
      output: {
        // The native bridge keeps a chunk of its own, shared by every screen that talks to the
        // native side. Whatever the boot script imports statically stays in the boot script, so
        // the index page loads exactly one script before the boot screen shows.
        manualChunks: (id, { getModuleInfo }) => {
          if (/[\\/]src[\\/]native-bridge[\\/]native-wallet\.ts$/.test(id)) return "native-wallet";
          // The service session keeps a chunk of its own too: the end-to-end tests load it by name.
          if (/[\\/]src[\\/]session[\\/]desktop-session\.ts$/.test(id)) return "desktop-session";
          if (isInBootScript(id, getModuleInfo)) return "index";
          return undefined;
        },
        assetFileNames: (asset) =>
          (asset.names ?? []).some((name) => name.endsWith(".css"))
            ? "assets/style-[hash][extname]"
            : "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx", "scripts/**/*.test.ts"],
    environment: "node",
    setupFiles: ["src/testing/setup.ts"],
    // One forked worker per core the run may use (the default leaves one core idle, which on two
    // cores halves the speed). Forks, not threads: worker threads share one process, where a crash
    // of one (seen as a bus error on a loaded two-core run) ends the whole run, and where the time
    // zone cannot be changed per file.
    pool: "forks",
    maxWorkers: Math.max(1, Number(process.env.JOBS) || availableParallelism()),
    minWorkers: 1,
    // Time limits only for a hang: waits end on their condition, and a loaded two-core runner can
    // be many times slower than an idle one.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    restoreMocks: true,
    unstubGlobals: true,
  },
});
