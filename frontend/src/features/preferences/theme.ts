// The colour theme on the page's root element. The theme is never kept on the device: without
// the wallet's preferences (no session, not loaded yet, after a lock) the page is dark.

export type ThemePreference = "dark" | "light" | "system";
export type EffectiveTheme = "dark" | "light";

export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

/** What a stored preference shows, given whether the system reports the dark scheme. */
export function effectiveTheme(theme: unknown, systemDark: boolean): EffectiveTheme {
  if (theme === "system") return systemDark ? "dark" : "light";
  return theme === "light" ? "light" : "dark";
}

/** Sets the root element's theme class (and only that one of the two) and its color-scheme. */
export function applyTheme(root: HTMLElement, theme: EffectiveTheme): void {
  root.classList.remove("light", "dark");
  root.classList.add(theme);
  root.style.colorScheme = theme;
}

type MatchMedia = (query: string) => MediaQueryList;

/**
 * Applies the stored preference now and, for "system", again on every change of the system's
 * scheme. Returns the function that stops following.
 */
export function followTheme(root: HTMLElement, theme: unknown, matchMedia: MatchMedia | undefined): () => void {
  const query = theme === "system" && typeof matchMedia === "function" ? matchMedia(DARK_SCHEME_QUERY) : null;
  applyTheme(root, effectiveTheme(theme, query?.matches ?? false));
  if (query === null) return () => {};
  const onChange = () => applyTheme(root, effectiveTheme("system", query.matches));
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}
