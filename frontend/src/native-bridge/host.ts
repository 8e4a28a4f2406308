// The desktop host injects two globals, at document start, in the top frame of app-origin pages
// only: a flag saying the page runs inside the desktop window, and the host object through which
// the page invokes native commands and hears native events.

/** Invokes a native command. Resolves with the command's JSON result; rejects with its failure text. */
export type HostInvoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** One native event as the host hands it to a listener. */
export interface HostEvent {
  event: string;
  id: number;
  payload: unknown;
}

/** Subscribes to a native event. Resolves with the function that ends the subscription. */
export type HostListen = (event: string, handler: (event: HostEvent) => void) => Promise<() => void>;

export interface VelmorantHost {
  invoke: HostInvoke;
  listen: HostListen;
}

declare global {
  interface Window {
    __VELMORANT_DESKTOP__?: unknown;
    __VELMORANT_HOST__?: Partial<VelmorantHost>;
  }
}

/** The scheme under which the desktop window serves the page (velmorant://app/index.html). */
export const APP_SCHEME = "velmorant:";

/** The host name under which the page would be served where a custom scheme is not available. */
export const APP_ASSET_HOST = "velmorant.localhost";

/** The host object as injected, or undefined outside the desktop window. */
export function currentHost(): Partial<VelmorantHost> | undefined {
  if (typeof window === "undefined") return undefined;
  const host = window.__VELMORANT_HOST__;
  return host !== null && typeof host === "object" ? host : undefined;
}
