// A repeating task that never overlaps itself: it runs at once (unless told not to) and then every
// period, a tick is skipped while the previous run is still awaited, and after stop no run starts
// and the running one can see that it is no longer current. The first run waits for the current
// task to end, so a component's monitor sees what its parents' effects of the same commit set.

export interface SingleFlightOptions {
  /** Run once at the start as well (default true). */
  immediate?: boolean;
}

/** `run` gets a function that answers false once the interval was stopped. Failures are the run's own business. */
export function startSingleFlightInterval(
  run: (isCurrent: () => boolean) => Promise<void>,
  periodMs: number,
  { immediate = true }: SingleFlightOptions = {},
): () => void {
  let stopped = false;
  let running = false;
  const isCurrent = () => !stopped;
  const once = async () => {
    if (stopped || running) return;
    running = true;
    try {
      await run(isCurrent);
    } catch {
      // a failed run changes nothing; the next tick tries again
    } finally {
      running = false;
    }
  };
  if (immediate) void Promise.resolve().then(once);
  const timer = setInterval(() => void once(), periodMs);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
