import { defineConfig } from "vitest/config";

// End-to-end tests drive the real desktop program through WebKitWebDriver; see e2e/run.sh.
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.test.ts"],
    environment: "node",
    fileParallelism: false,
    // Limits for a hang only: a test waits on events, and one that starts a program (120 s at most
    // each time) and waits for its screens (60 s each) can need several minutes on a loaded machine.
    testTimeout: 600_000,
    hookTimeout: 600_000,
  },
});
