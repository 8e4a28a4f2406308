// The rule that the page's language follows the signed-in wallet: the identity of the current
// fully authenticated service session and the `language` of its wallet preferences (the cached
// preferences query of that session; asked only while there is one) drive the locale state. It
// lives here, beside the session, so the locale kit itself asks the service nothing.

import { useQuery } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { walletPreferencesQueryOptions } from "../api/wallet-preferences";
import { LocaleState } from "../i18n";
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

/** Provides the active locale to the page, following the service session's preferred language. */
export function SessionLocaleProvider({ children }: { children?: ReactNode }) {
  const { identity, language } = useSessionLocalePreference();
  return (
    <LocaleState identity={identity} preferredLanguage={language}>
      {children}
    </LocaleState>
  );
}
