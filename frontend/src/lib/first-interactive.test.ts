import { describe, expect, it, vi } from "vitest";
import { FIRST_INTERACTIVE_MARK, markFirstInteractive, whenFirstInteractive } from "./first-interactive";

describe("first interactive screen", () => {
  it("holds the waiting work until the mark, runs it once, and runs later work at once", () => {
    const early = vi.fn();
    whenFirstInteractive(early);
    expect(early).not.toHaveBeenCalled();

    markFirstInteractive();
    markFirstInteractive();
    expect(early).toHaveBeenCalledTimes(1);
    expect(performance.getEntriesByName(FIRST_INTERACTIVE_MARK)).toHaveLength(1);

    const late = vi.fn();
    whenFirstInteractive(late);
    expect(late).toHaveBeenCalledTimes(1);
  });
});
