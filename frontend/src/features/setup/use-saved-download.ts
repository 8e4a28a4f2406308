// Where the host saved a file a card handed over (a backup, a recovery package): the card calls
// `expectSave` just before the download starts, and `savedPath` holds the path the host reports
// once the file is written. A save the user cancels reports nothing, and so does a browser.

import { useCallback, useEffect, useRef, useState } from "react";
import { onDownloadSaved } from "../../native-bridge/native-wallet";

export function useSavedDownload() {
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const awaiting = useRef(false);
  useEffect(() => {
    let live = true;
    let stop: (() => void) | undefined;
    void onDownloadSaved((path) => {
      if (!awaiting.current) return;
      awaiting.current = false;
      setSavedPath(path);
    }).then((unlisten) => {
      if (live) stop = unlisten;
      else unlisten();
    });
    return () => {
      live = false;
      stop?.();
    };
  }, []);
  const expectSave = useCallback(() => {
    awaiting.current = true;
    setSavedPath(null);
  }, []);
  const clearSaved = useCallback(() => {
    awaiting.current = false;
    setSavedPath(null);
  }, []);
  return { savedPath, expectSave, clearSaved };
}

/** The path as a left-to-right run inside a sentence of either direction. */
export function isolatedPath(path: string): string {
  return `\u2066${path}\u2069`;
}
