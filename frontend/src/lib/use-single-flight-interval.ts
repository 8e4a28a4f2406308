// The single-flight interval for components: it runs while `enabled` and restarts whenever `key`
// changes; the latest `run` is used on every tick, and unmounting stops it.

import { useEffect, useRef } from "react";
import { startSingleFlightInterval, type SingleFlightOptions } from "./single-flight-interval";

export function useSingleFlightInterval(
  run: (isCurrent: () => boolean) => Promise<void>,
  periodMs: number,
  enabled: boolean,
  key: string = "",
  options: SingleFlightOptions = {},
): void {
  const latest = useRef(run);
  latest.current = run;
  const immediate = options.immediate ?? true;
  useEffect(() => {
    if (!enabled) return;
    return startSingleFlightInterval((isCurrent) => latest.current(isCurrent), periodMs, { immediate });
  }, [enabled, key, periodMs, immediate]);
}
