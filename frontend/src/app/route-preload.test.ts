// The background loading of the main routes' chunks: one chunk per idle moment, in order, once
// per page load, past a chunk that fails, and stopped with the layout.

import { afterEach, describe, expect, it, vi } from "vitest";
import { IDLE_FALLBACK_MS, ROUTES_PRELOADED_MARK, preloadRoutes, whenIdle } from "./route-preload";

/** An idle scheduler the test runs by hand. */
function idleSlots() {
  const waiting: Array<() => void> = [];
  return {
    idle: (run: () => void) => {
      waiting.push(run);
      return () => waiting.splice(waiting.indexOf(run), 1);
    },
    pending: () => waiting.length,
    async runOne() {
      waiting.shift()!();
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
  };
}

const stops: Array<() => void> = [];
afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  performance.clearMarks(ROUTES_PRELOADED_MARK);
});

describe("preloadRoutes", () => {
  it("loads one chunk per idle moment, in order, past one that fails, then marks the end", async () => {
    const loaded: string[] = [];
    const chunk = (name: string, fails = false) => vi.fn(async () => {
      loaded.push(name);
      if (fails) throw new Error("chunk unavailable");
    });
    const slots = idleSlots();
    stops.push(preloadRoutes([chunk("send"), chunk("activity", true), chunk("panel")], slots.idle));
    expect(loaded).toEqual([]);
    for (const expected of [["send"], ["send", "activity"], ["send", "activity", "panel"]]) {
      expect(slots.pending()).toBe(1);
      await slots.runOne();
      expect(loaded).toEqual(expected);
    }
    expect(slots.pending()).toBe(0);
    expect(performance.getEntriesByName(ROUTES_PRELOADED_MARK)).toHaveLength(1);
  });

  it("runs once per page load, and again only after the layout that started it has gone", async () => {
    const load = vi.fn(async () => {});
    const slots = idleSlots();
    const stop = preloadRoutes([load], slots.idle);
    preloadRoutes([load], slots.idle);
    expect(slots.pending()).toBe(1);
    stop();
    expect(slots.pending()).toBe(0);
    expect(load).not.toHaveBeenCalled();
    stops.push(preloadRoutes([load], slots.idle));
    await slots.runOne();
    expect(load).toHaveBeenCalledTimes(1);
  });
});

describe("whenIdle", () => {
  it("uses the page's idle callback with a deadline, else a short timer", () => {
    const requestIdleCallback = vi.fn(() => 7);
    const cancelIdleCallback = vi.fn();
    const run = () => {};
    const cancel = whenIdle(run, { requestIdleCallback, cancelIdleCallback, setTimeout, clearTimeout });
    expect(requestIdleCallback).toHaveBeenCalledWith(run, { timeout: 1_000 });
    cancel();
    expect(cancelIdleCallback).toHaveBeenCalledWith(7);

    const timers = { setTimeout: vi.fn(() => 3), clearTimeout: vi.fn() };
    whenIdle(run, timers as never)();
    expect(timers.setTimeout).toHaveBeenCalledWith(run, IDLE_FALLBACK_MS);
    expect(timers.clearTimeout).toHaveBeenCalledWith(3);
  });
});
