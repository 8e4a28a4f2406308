// The local calendar day, kept current: the date presets ("Today", "Last 7 days", ...) are bounds on
// the local calendar and must move on when the day does, not only when the filter changes.

import { useEffect, useState } from "react";

/** How often the day is compared; a sleeping machine may skip a midnight timer, a comparison not. */
export const LOCAL_DAY_CHECK_MS = 30_000;

export function localDayKey(at: Date): string {
  return `${at.getFullYear()}-${at.getMonth() + 1}-${at.getDate()}`;
}

/** The local day as "y-m-d"; the component renders again when it changes. */
export function useLocalDay(now: () => Date = () => new Date()): string {
  const [day, setDay] = useState(() => localDayKey(now()));
  useEffect(() => {
    const check = () => setDay(localDayKey(now()));
    const timer = setInterval(check, LOCAL_DAY_CHECK_MS);
    const onVisible = () => {
      if (document.visibilityState === "visible") check();
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      clearInterval(timer);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [now]);
  return day;
}
