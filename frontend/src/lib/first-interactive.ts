// A performance mark set once, when the first screen the user can act on is on display (the
// start-up benchmark reads it through the automation driver).

export const FIRST_INTERACTIVE_MARK = "velmorant:first-interactive";

export function markFirstInteractive(): void {
  if (typeof performance === "undefined" || typeof performance.mark !== "function") return;
  if (performance.getEntriesByName(FIRST_INTERACTIVE_MARK).length > 0) return;
  performance.mark(FIRST_INTERACTIVE_MARK);
}
