import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startSingleFlightInterval } from "./single-flight-interval";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function deferredRuns() {
  const releases: Array<() => void> = [];
  const currents: Array<() => boolean> = [];
  const run = vi.fn((isCurrent: () => boolean) => {
    currents.push(isCurrent);
    return new Promise<void>((resolve) => releases.push(resolve));
  });
  return { run, releases, currents };
}

describe("single-flight interval", () => {
  it("runs at once, skips ticks while a run is awaited, and runs again on the next tick after it ends", async () => {
    const { run, releases } = deferredRuns();
    const stop = startSingleFlightInterval(run, 1_000);
    expect(run).not.toHaveBeenCalled();
    await Promise.resolve();
    expect(run).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(run).toHaveBeenCalledTimes(1);
    releases[0]!();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(run).toHaveBeenCalledTimes(2);
    stop();
  });

  it("keeps ticking after a failed run", async () => {
    const run = vi.fn(async () => {
      throw new Error("offline");
    });
    const stop = startSingleFlightInterval(run, 1_000);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(run).toHaveBeenCalledTimes(3);
    stop();
  });

  it("waits for the first period when not immediate", async () => {
    const run = vi.fn(async () => {});
    const stop = startSingleFlightInterval(run, 1_000, { immediate: false });
    expect(run).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(run).toHaveBeenCalledTimes(1);
    stop();
  });

  it("starts nothing once stopped, not even the first run", async () => {
    const run = vi.fn(async () => {});
    startSingleFlightInterval(run, 1_000)();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(run).not.toHaveBeenCalled();
  });

  it("starts nothing after stop, and the run in flight learns it is no longer current", async () => {
    const { run, releases, currents } = deferredRuns();
    const stop = startSingleFlightInterval(run, 1_000);
    await Promise.resolve();
    expect(currents[0]!()).toBe(true);
    stop();
    expect(currents[0]!()).toBe(false);
    releases[0]!();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(run).toHaveBeenCalledTimes(1);
  });
});
