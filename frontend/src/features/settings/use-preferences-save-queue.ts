// `usePreferencesSaveQueue`: the page's save queue over the shared preferences cache of one
// session identity. The queue lives as long as the page does for that identity.

import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import { updateWalletPreferences, walletPreferencesQueryOptions, type WalletPreferences, type WalletPreferencesUpdate } from "../../api/wallet-preferences";
import { getWalletSessionIdentitySnapshot } from "../../session/desktop-session";
import { PreferencesSaveQueue } from "./preferences-save-queue";

export interface PreferencesSaveQueueHandle {
  save: (patch: WalletPreferencesUpdate) => Promise<WalletPreferences>;
  pending: boolean;
}

export function usePreferencesSaveQueue(identity: string | null): PreferencesSaveQueueHandle {
  const client = useQueryClient();
  const [pendingCount, setPendingCount] = useState(0);
  const [queue] = useState(() => {
    const queryKey = walletPreferencesQueryOptions(identity).queryKey;
    return new PreferencesSaveQueue({
      identity,
      currentIdentity: getWalletSessionIdentitySnapshot,
      readCache: () => client.getQueryData<WalletPreferences>(queryKey),
      writeCache: (record) => client.setQueryData(queryKey, record),
      cancelRefetch: () => void client.cancelQueries({ queryKey }),
      send: (body, signal) => updateWalletPreferences(body, { signal }),
      onPending: setPendingCount,
    });
  });
  useEffect(() => () => queue.end(), [queue]);
  const save = useCallback((patch: WalletPreferencesUpdate) => queue.save(patch), [queue]);
  return { save, pending: pendingCount > 0 };
}
