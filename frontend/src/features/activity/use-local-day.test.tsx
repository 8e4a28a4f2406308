// @vitest-environment jsdom
// The local day under a component that draws again more often than the day is checked: the
// check's timer must outlive those renders, or the presets stay on yesterday after midnight.
import { act, render, screen } from "@testing-library/react";
import { useEffect, useState } from "react";
import { afterEach, expect, it, vi } from "vitest";
import { LOCAL_DAY_CHECK_MS, useLocalDay } from "./use-local-day";

afterEach(() => {
  vi.useRealTimers();
});

/** Draws again every `everyMs` (as a log refreshed by its queries does) and shows the day. */
function Redrawing({ everyMs }: { everyMs: number }) {
  const [ticks, setTicks] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTicks((n) => n + 1), everyMs);
    return () => clearInterval(timer);
  }, [everyMs]);
  const day = useLocalDay();
  return (
    <p data-testid="day" data-ticks={ticks}>
      {day}
    </p>
  );
}

it.each([
  ["every 3 s", 3_000],
  ["every 10 s", 10_000],
  ["every 29 s", LOCAL_DAY_CHECK_MS - 1_000],
])("moves on after midnight while the component draws again %s", async (_case, everyMs) => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout", "Date"] });
  vi.setSystemTime(new Date(2026, 11, 16, 23, 59, 0));
  render(<Redrawing everyMs={everyMs} />);
  expect(screen.getByTestId("day").textContent).toBe("2026-12-16");
  // Past midnight by one check, a second at a time, each in its own act so that React draws (and
  // runs its effects) between the timers as the window does.
  for (let elapsed = 0; elapsed < 60_000 + LOCAL_DAY_CHECK_MS; elapsed += 1_000) {
    await act(() => vi.advanceTimersByTimeAsync(1_000));
  }
  expect(Number(screen.getByTestId("day").dataset.ticks)).toBeGreaterThan(1);
  expect(screen.getByTestId("day").textContent).toBe("2026-12-17");
});
