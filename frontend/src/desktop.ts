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

/** The program's version as the host reports it ("plugin:app|version"); null outside the desktop window or when it gives none. */
export async function hostAppVersion(): Promise<string | null> {
  if (!isNativeDesktop()) return null;
  try {
    const version = await currentHost()!.invoke!("plugin:app|version", {});
    return typeof version === "string" && version.trim() !== "" ? version.trim() : null;
  } catch {
    return null;
  }
}
