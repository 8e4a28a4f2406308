// The program's own version as the desktop host reports it ("plugin:app|version"). Every screen
// that shows or compares the version reads it here, never from a fixed text.

import { useQuery } from "@tanstack/react-query";
import { invokeDesktopHost, isNativeDesktop } from "../native-bridge/desktop";

export const APP_VERSION_QUERY_KEY = ["app-version"] as const;

/** The version text, or null outside the desktop window or when the host gives none. */
export async function readAppVersion(): Promise<string | null> {
  if (!isNativeDesktop()) return null;
  try {
    const version = await invokeDesktopHost("plugin:app|version");
    return typeof version === "string" && version.trim() !== "" ? version.trim() : null;
  } catch {
    return null;
  }
}

/** The version for display; undefined while it is being read. */
export function useAppVersion(): string | null | undefined {
  const query = useQuery({
    queryKey: APP_VERSION_QUERY_KEY,
    queryFn: readAppVersion,
    staleTime: Number.POSITIVE_INFINITY,
    gcTime: Number.POSITIVE_INFINITY,
    retry: false,
  });
  return query.data;
}
