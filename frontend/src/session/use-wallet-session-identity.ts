// The wallet id of the current fully authenticated service session, for components.

import { useEffect, useSyncExternalStore } from "react";
import { isNativeDesktop } from "../native-bridge/desktop";
import { getDesktopSession, getWalletSessionIdentitySnapshot, subscribeDesktopSession } from "./desktop-session";

const serverSnapshot = (): string | null => null;

/**
 * The service wallet id of the session whose second factor is satisfied, or null. Inside the
 * desktop window, mounting also starts a sign-in in the background (failures are left to the
 * screens that show them).
 */
export function useWalletSessionIdentity(): string | null {
  const identity = useSyncExternalStore(subscribeDesktopSession, getWalletSessionIdentitySnapshot, serverSnapshot);
  useEffect(() => {
    if (isNativeDesktop()) getDesktopSession().catch(() => {});
  }, []);
  return identity;
}
