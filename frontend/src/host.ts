// The desktop host injects two globals, at document start and on the app origin only:
// a flag saying the page runs inside the desktop window, and the host object through which
// the page invokes native commands and hears native events.

/** Invokes a native command. Resolves with the command's JSON result; rejects with its failure text. */
export type HostInvoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** Subscribes to a native event; the handler receives the event's payload. Returns the unsubscribe function. */
export type HostListen = (event: string, handler: (payload: unknown) => void) => () => void;

export interface VelmorantHost {
  invoke: HostInvoke;
  listen: HostListen;
}

declare global {
  interface Window {
    __VELMORANT_DESKTOP__?: unknown;
    velmorantHost?: Partial<VelmorantHost>;
  }
}

/** The scheme under which the desktop window serves the page (velmorant://app/index.html). */
export const APP_SCHEME = "velmorant:";

/** The host name under which the page is served where a custom scheme is not available. */
export const APP_ASSET_HOST = "velmorant.localhost";

/** The host object as injected, or undefined outside the desktop window. */
export function currentHost(): Partial<VelmorantHost> | undefined {
  if (typeof window === "undefined") return undefined;
  const host = window.velmorantHost;
  return host !== null && typeof host === "object" ? host : undefined;
}
