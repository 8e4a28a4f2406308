// Whether the wallet in this desktop is watch-only: read once from the native wallet record when
// the activity log opens. Outside the desktop (and while unread or failed) it is not.

import { useEffect, useState } from "react";
import { isNativeDesktop } from "../../native-bridge/desktop";
import { nativeWallet } from "../../native-bridge/native-wallet";

export function useWatchOnly(): boolean {
  const [watchOnly, setWatchOnly] = useState(false);
  useEffect(() => {
    if (!isNativeDesktop()) return;
    let live = true;
    nativeWallet.publicInfo().then(
      (info) => {
        if (live) setWatchOnly(info.wallet_kind === "watch_only");
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return watchOnly;
}
