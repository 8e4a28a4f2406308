// Applies two of the wallet's preferences to the whole page: the colour theme on the root
// element, and (inside the desktop window) the native auto-lock policy. Draws nothing itself.

import { useEffect, type ReactNode } from "react";
import { applyAutoLockPreference } from "./auto-lock";
import { followTheme } from "./theme";
import { useWalletPreferences } from "../../api/effective-preferences";

export function PreferencesProvider({ children }: { children: ReactNode }) {
  const { identity, record } = useWalletPreferences();
  return (
    <>
      <ApplyPreferences identity={identity} theme={record?.theme} autoLock={record?.autoLock} />
      {children}
    </>
  );
}

/** The effects of the provider for one session's stored values (none without a session). */
export function ApplyPreferences({ identity, theme, autoLock }: { identity: string | null; theme: unknown; autoLock: unknown }) {
  useEffect(() => {
    if (typeof document === "undefined") return;
    const matchMedia =
      typeof window !== "undefined" && typeof window.matchMedia === "function" ? window.matchMedia.bind(window) : undefined;
    return followTheme(document.documentElement, identity === null ? undefined : theme, matchMedia);
  }, [identity, theme]);

  useEffect(() => {
    applyAutoLockPreference(identity, autoLock);
  }, [identity, autoLock]);

  return null;
}
