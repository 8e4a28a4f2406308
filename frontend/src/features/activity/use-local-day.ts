// The local calendar day, kept current: the date presets ("Today", "Last 7 days", ...) are bounds on
// the local calendar and must move on when the day does, not only when the filter changes.

import { useEffect, useRef, useState } from "react";

/** How often the day is compared; a sleeping machine may skip a midnight timer, a comparison not. */
export const LOCAL_DAY_CHECK_MS = 30_000;

export function localDayKey(at: Date): string {
  return `${at.getFullYear()}-${at.getMonth() + 1}-${at.getDate()}`;
}

/**
 * The local day as "y-m-d"; the component renders again when it changes. The check's timer lives as
 * long as the component: a log that redraws more often than the check runs must still see midnight,
 * so a new `now` at each render (the default is a new function every time) does not restart it.
 */
export function useLocalDay(now: () => Date = () => new Date()): string {
  const clock = useRef(now);
  clock.current = now;
  const [day, setDay] = useState(() => localDayKey(now()));
  useEffect(() => {
    const check = () => setDay(localDayKey(clock.current()));
    const timer = setInterval(check, LOCAL_DAY_CHECK_MS);
    const onVisible = () => {
      if (document.visibilityState === "visible") check();
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      clearInterval(timer);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, []);
  return day;
}
