/// <reference types="vitest/config" />
import { defineConfig } from "vite";

// The build writes dist/public, which the desktop program embeds and serves from memory under
// velmorant://app/. Paths stay relative ("./assets/...") so the page works under that origin.
export default defineConfig({
  base: "./",
  esbuild: { jsx: "automatic" },
  build: {
    outDir: "dist/public",
    emptyOutDir: true,
    assetsDir: "assets",
    target: "es2022",
    sourcemap: false,
    rollupOptions: {
      output: {
        // The native bridge keeps a chunk of its own, shared by every screen that talks to the
        // native side.
        manualChunks: (id) => (/[\\/]src[\\/]native-wallet\.ts$/.test(id) ? "native-wallet" : undefined),
        assetFileNames: (asset) =>
          (asset.names ?? []).some((name) => name.endsWith(".css"))
            ? "assets/style-[hash][extname]"
            : "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    restoreMocks: true,
    unstubGlobals: true,
  },
});
