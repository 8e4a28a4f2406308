// Trusted user activity while the wallet is signed in keeps the native idle timer from running
// out. The overlay feeds window events here; at most one heartbeat leaves per second.

export const ACTIVITY_EVENTS = ["pointerdown", "pointermove", "keydown", "wheel"] as const;
export const HEARTBEAT_INTERVAL_MS = 1_000;

export interface ActivityReporterOptions {
  /** Monotonic milliseconds (performance.now in the page). */
  now: () => number;
  /** The document is visible. */
  isVisible: () => boolean;
  /** A fully authenticated service session exists. */
  isSignedIn: () => boolean;
  /** Sends activity_heartbeat; its failures are ignored. */
  heartbeat: () => Promise<unknown>;
}

/** Returns the listener for activity events; it answers whether it sent a heartbeat. */
export function createActivityReporter(options: ActivityReporterOptions): (event: Pick<Event, "isTrusted">) => boolean {
  let lastSent: number | undefined;
  return (event) => {
    if (!event.isTrusted || !options.isVisible() || !options.isSignedIn()) return false;
    const now = options.now();
    if (lastSent !== undefined && now - lastSent < HEARTBEAT_INTERVAL_MS) return false;
    lastSent = now;
    options.heartbeat().catch(() => {});
    return true;
  };
}
