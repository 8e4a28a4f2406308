// The program's data folder, the one that holds the vault file, as the desktop host resolves it
// (the framework's path command for the application-data directory). A message that asks the
// user to move a file out of that folder names it; without an answer the message goes without it.

import { useEffect, useState } from "react";
import { invokeDesktopHost } from "../../native-bridge/desktop";

/** The framework's number for the application-data directory. */
const APP_DATA_DIRECTORY = 14;

/** The folder's absolute path, or null when the host cannot say (an older host, a browser). */
export async function readDataFolder(): Promise<string | null> {
  try {
    const path = await invokeDesktopHost("plugin:path|resolve_directory", { directory: APP_DATA_DIRECTORY });
    // a path the page shows as it is: one line, no control or directional characters
    if (typeof path !== "string" || path.trim() === "" || /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/u.test(path)) return null;
    return path;
  } catch {
    return null;
  }
}

/** The data folder once it is known, asked only while `wanted` (a failure that names it is shown). */
export function useDataFolder(wanted: boolean): string | null {
  const [folder, setFolder] = useState<string | null>(null);
  useEffect(() => {
    if (!wanted || folder !== null) return;
    let live = true;
    void readDataFolder().then((path) => {
      if (live && path !== null) setFolder(path);
    });
    return () => {
      live = false;
    };
  }, [wanted, folder]);
  return folder;
}
