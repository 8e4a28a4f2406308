// A wait for a condition in tests that are not about the DOM. `vi.waitFor` gives up after one
// second by default, which a loaded runner can exceed; this one shares the DOM waits' limit (the
// hang-sized one set up in setup.ts), so it ends on its condition, not on the runner's speed.

import { getConfig } from "@testing-library/dom";
import { vi } from "vitest";

export function waitUntil<T>(condition: () => T | Promise<T>): Promise<T> {
  return vi.waitFor(condition, { timeout: getConfig().asyncUtilTimeout, interval: 20 });
}
