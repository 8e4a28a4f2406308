import { APP_ASSET_HOST, APP_SCHEME, currentHost } from "./host";

/**
 * True when the desktop host's injected flag is set. Enough to decide whether the native zoom
 * is worth asking for; wallet commands use the stricter {@link isNativeDesktop}.
 */
export function isDesktopShell(): boolean {
  return typeof window !== "undefined" && Boolean(window.__VELMORANT_DESKTOP__);
}

/**
 * True only inside the desktop window: the host object is present with a callable invoke and the
 * page is served from the app origin. A development server or a plain browser is never native,
 * even if something put a host object on the page.
 */
export function isNativeDesktop(): boolean {
  if (typeof window === "undefined") return false;
  const host = currentHost();
  if (host === undefined || typeof host.invoke !== "function") return false;
  const location = window.location;
  if (location === undefined || location === null) return false;
  if (location.protocol === APP_SCHEME) return true;
  return (location.protocol === "http:" || location.protocol === "https:") && location.hostname === APP_ASSET_HOST;
}

/** Outside the desktop window a host command cannot be invoked. */
export const DESKTOP_HOST_UNAVAILABLE = "The desktop host is not available.";

/**
 * Invokes a command of the desktop host directly: the framework's own commands (window close,
 * the application version) and the update check, which are not wallet commands and so not part
 * of the native bridge. Rejects outside the desktop window without invoking anything.
 */
export function invokeDesktopHost(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  if (!isNativeDesktop()) return Promise.reject(new Error(DESKTOP_HOST_UNAVAILABLE));
  const invoke = currentHost()!.invoke!;
  return new Promise<unknown>((resolve) => resolve(invoke(command, args)));
}
