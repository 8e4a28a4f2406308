// The service's fee policy while the screen has a wallet: fetched on mount and every 30 s, each
// answer kept with its time of receipt; a failed fetch leaves no policy.

import { useCallback, useEffect, useRef, useState } from "react";
import { getDesktopSession } from "../../session/desktop-session";
import { FEE_POLICY_REFRESH_MS } from "./fee-policy-age";
import type { FeePolicy } from "./fee-tiers";
import { fetchFeePolicy } from "./send-service";

export interface ReceivedFeePolicy {
  policy: FeePolicy;
  receivedAt: number;
}

export function useFeePolicy(walletId: string | null): { received: ReceivedFeePolicy | undefined; refresh: () => void } {
  const [received, setReceived] = useState<ReceivedFeePolicy | undefined>(undefined);
  const run = useRef(0);

  const refresh = useCallback(() => {
    if (walletId === null) return;
    const mine = ++run.current;
    getDesktopSession()
      .then((session) => {
        if (session.walletId !== walletId) throw new Error("wallet changed");
        return fetchFeePolicy(session.accessToken);
      })
      .then(
        (policy) => {
          if (run.current === mine) setReceived({ policy, receivedAt: Date.now() });
        },
        () => {
          if (run.current === mine) setReceived(undefined);
        },
      );
  }, [walletId]);

  useEffect(() => {
    setReceived(undefined);
    if (walletId === null) return;
    refresh();
    const timer = window.setInterval(refresh, FEE_POLICY_REFRESH_MS);
    return () => {
      window.clearInterval(timer);
      run.current += 1;
    };
  }, [walletId, refresh]);

  return { received, refresh };
}
