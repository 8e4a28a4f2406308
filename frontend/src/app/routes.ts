// The page's paths and how the router matches them: case-insensitive, an optional trailing
// slash, and the two setup routes that are drawn without the application layout.

export const WALLET_SETUP_PATH = "/wallet-setup";
export const AUTHENTICATOR_SETUP_PATH = "/wallet-setup/authenticator";

/** The routed screens inside the layout, in the order they are tried (the more specific first). */
export const LAYOUT_PATHS = {
  dashboard: "/",
  send: "/send",
  receive: "/receive",
  analytics: "/activity/analytics",
  activity: "/activity",
  security: "/security",
  settings: "/settings",
  updates: "/updates",
} as const;

export type LayoutScreen = keyof typeof LAYOUT_PATHS;

/** Exactly the two setup paths, as written. */
export function isSetupRoute(path: string): boolean {
  return path === WALLET_SETUP_PATH || path === AUTHENTICATOR_SETUP_PATH;
}

function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/**
 * The router's pattern parser: a pattern of literal segments, ":name" parameters and a "*" rest
 * ("*?" when the rest may be absent; the router asks for "*" for a route without a path) becomes
 * a regular expression that ignores case and accepts one trailing slash. With `loose` the pattern
 * also matches the start of a longer path (for nested routers).
 */
export function parseRoutePattern(route: string, loose?: boolean): { pattern: RegExp; keys: string[] } {
  const keys: string[] = [];
  let source = "";
  for (const segment of route.split("/").filter((part) => part !== "")) {
    if (segment.startsWith(":")) {
      keys.push(segment.slice(1));
      source += "/([^/]+?)";
    } else if (segment === "*" || segment === "*?") {
      keys.push("*");
      source += segment === "*" ? "/(.*)" : "(?:/(.*))?";
    } else {
      source += `/${escapeForPattern(segment)}`;
    }
  }
  const end = loose ? "(?=$|/)" : "/?$";
  return { pattern: new RegExp(`^${source}${end}`, "i"), keys };
}

/** The document the desktop window opens; as a path it means the overview. */
export const START_DOCUMENT_PATH = "/index.html";

/**
 * The window opens the page at its document's own path; the routes see the overview there. The
 * history entry is replaced (not added), so going back never returns to the document path.
 */
export function replaceStartDocumentPath(): void {
  if (typeof window === "undefined" || window.location.pathname !== START_DOCUMENT_PATH) return;
  window.history.replaceState(window.history.state, "", `/${window.location.search}${window.location.hash}`);
}
