// What the locale provider reads from the wallet service session: the identity of the current
// fully authenticated session and the `language` of its wallet preferences (the cached
// preferences query of that session; asked only while there is one).

import { useQuery } from "@tanstack/react-query";
import { walletPreferencesQueryOptions } from "../api/wallet-preferences";
import { useWalletSessionIdentity } from "../session/use-wallet-session-identity";

export interface SessionLocalePreference {
  /** The service wallet id of the current second-factor-complete session, or null. */
  identity: string | null;
  /** The session's preferred language, once its wallet preferences have arrived. */
  language: string | undefined;
}

export function useSessionLocalePreference(): SessionLocalePreference {
  const identity = useWalletSessionIdentity();
  const preferences = useQuery(walletPreferencesQueryOptions(identity));
  return { identity, language: identity === null ? undefined : preferences.data?.language };
}
