// A performance mark set once, when the first screen the user can act on is on display (the
// start-up benchmark reads it through the automation driver), and the work that waits for it.

export const FIRST_INTERACTIVE_MARK = "velmorant:first-interactive";

let reached = false;
let waiting: (() => void)[] = [];

/** Marks the first interactive screen and starts the work that waited for it; later calls do nothing. */
export function markFirstInteractive(): void {
  if (reached) return;
  reached = true;
  if (typeof performance !== "undefined" && typeof performance.mark === "function") performance.mark(FIRST_INTERACTIVE_MARK);
  const runs = waiting;
  waiting = [];
  for (const run of runs) run();
}

/** Runs `run` once the first interactive screen is up (at once if it already is). */
export function whenFirstInteractive(run: () => void): void {
  if (reached) run();
  else waiting.push(run);
}
