// The chunks of the main routes, loaded in the background once the layout's first screen is up
// and the page is idle, so a first visit to one costs what a later one does. One chunk per idle
// moment, in the order users most often go; a chunk that fails to load here is simply loaded
// again (and reported) when its route is visited.

export type ChunkLoader = () => Promise<unknown>;

/** A performance mark set when every main route's chunk has loaded (the window benchmark waits for it). */
export const ROUTES_PRELOADED_MARK = "velmorant:routes-preloaded";

/** How long to wait for an idle moment when the page offers no idle callback. */
export const IDLE_FALLBACK_MS = 200;

type IdleWindow = { requestIdleCallback?: (run: () => void, options?: { timeout: number }) => number; cancelIdleCallback?: (id: number) => void };

/** Runs `run` when the page is idle (at the latest after a second); answers a cancel function. */
export function whenIdle(run: () => void, scope: IdleWindow & Pick<typeof globalThis, "setTimeout" | "clearTimeout"> = globalThis): () => void {
  if (typeof scope.requestIdleCallback === "function") {
    const id = scope.requestIdleCallback(run, { timeout: 1_000 });
    return () => scope.cancelIdleCallback?.(id);
  }
  const id = scope.setTimeout(run, IDLE_FALLBACK_MS);
  return () => scope.clearTimeout(id);
}

let started = false;

/**
 * Loads the chunks one after another, each in an idle moment; runs once per page load whatever
 * calls it. Answers a function that stops the loading of the chunks not yet started.
 */
export function preloadRoutes(chunks: readonly ChunkLoader[], idle: (run: () => void) => () => void = whenIdle): () => void {
  if (started) return () => {};
  started = true;
  let stopped = false;
  let cancel = () => {};
  const next = (index: number) => {
    if (stopped) return;
    if (index >= chunks.length) {
      if (typeof performance !== "undefined" && typeof performance.mark === "function") performance.mark(ROUTES_PRELOADED_MARK);
      return;
    }
    cancel = idle(() => {
      chunks[index]!().then(
        () => next(index + 1),
        () => next(index + 1),
      );
    });
  };
  next(0);
  return () => {
    stopped = true;
    cancel();
    started = false;
  };
}
