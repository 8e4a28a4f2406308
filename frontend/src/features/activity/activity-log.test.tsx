// @vitest-environment jsdom
// The activity log's states that depend on the clock and on the session: the local day that the
// date presets are read on moves on at midnight, and a log without a session shows no data.
import { act, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";
import { ActivityLog } from "./activity-log";
import { LOCAL_DAY_CHECK_MS, useLocalDay } from "./use-local-day";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("the local day of the date presets", () => {
  it.each([
    ["midnight", new Date(2026, 11, 16, 23, 59, 50), "2026-12-17"],
    ["the new year", new Date(2026, 11, 31, 23, 59, 59), "2027-1-1"],
  ])("moves on at %s", async (_case, start, next) => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(start);
    const { result } = renderHook(() => useLocalDay());
    const before = result.current;
    await act(() => vi.advanceTimersByTimeAsync(LOCAL_DAY_CHECK_MS));
    expect(result.current).not.toBe(before);
    expect(result.current).toBe(next);
  });

  it("stays on the same day within it", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(new Date(2026, 11, 16, 10, 0, 0));
    const { result } = renderHook(() => useLocalDay());
    await act(() => vi.advanceTimersByTimeAsync(10 * LOCAL_DAY_CHECK_MS));
    expect(result.current).toBe("2026-12-16");
  });
});

describe("the activity log without a session", () => {
  it("shows the no-data state instead of syncing forever", async () => {
    const service = installFakeService();
    render(
      <TestProviders>
        <ActivityLog identity={null} />
      </TestProviders>,
    );
    expect(await screen.findByText("No transactions match the selected filters.")).toBeTruthy();
    expect(screen.queryByText("Syncing ledger…")).toBeNull();
    expect(service.callsTo("GET /api/activity")).toEqual([]);
  });
});
