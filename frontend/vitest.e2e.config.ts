import { defineConfig } from "vitest/config";

// End-to-end tests drive the real desktop program through WebKitWebDriver; see e2e/run.sh.
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 120000,
    hookTimeout: 120000,
  },
});
