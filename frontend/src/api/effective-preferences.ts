// The wallet's preferences as every reader sees them (theme, fiat displays, notifications, the
// settings page): the one cached service record of the signed-in wallet, with the defaults
// standing in for whatever is missing. Nothing is kept on the device; without a session, before
// the record arrives and after a failed read every member has its default.

import { useQuery, type QueryClient } from "@tanstack/react-query";
import { useWalletSessionIdentity } from "../session/use-wallet-session-identity";
import { walletPreferencesQueryOptions, type Theme, type WalletPreferences } from "./wallet-preferences";

export const THEMES: readonly Theme[] = ["dark", "light", "system"];
export const FIAT_CURRENCIES = ["GBP", "EUR", "USD", "JPY", "CNY", "CAD", "CHF", "AUD", "INR", "BRL", "NZD", "SGD", "KRW"] as const;
export type FiatCurrency = (typeof FIAT_CURRENCIES)[number];

export const DEFAULT_THEME: Theme = "dark";
export const DEFAULT_FIAT: FiatCurrency = "USD";

/** The record with every member the page reads filled in. `autoLock` stays absent when not stored. */
export interface EffectivePreferences {
  theme: Theme;
  preferredFiat: FiatCurrency;
  autoLock: string | undefined;
  language: string | undefined;
  notificationsEnabled: boolean;
  incomingTransactionNotifications: boolean;
  completedTransactionNotifications: boolean;
  securityNotifications: boolean;
  updateNotifications: boolean;
  showTransactionAmounts: boolean;
}

function stored<T extends string>(allowed: readonly T[], value: unknown, fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback;
}

export function effectivePreferences(record: WalletPreferences | undefined): EffectivePreferences {
  const r = record ?? {};
  return {
    theme: stored(THEMES, r.theme, DEFAULT_THEME),
    preferredFiat: stored(FIAT_CURRENCIES, r.preferredFiat, DEFAULT_FIAT),
    autoLock: r.autoLock,
    language: r.language,
    notificationsEnabled: r.notificationsEnabled === true,
    incomingTransactionNotifications: r.incomingTransactionNotifications !== false,
    completedTransactionNotifications: r.completedTransactionNotifications !== false,
    securityNotifications: r.securityNotifications !== false,
    updateNotifications: r.updateNotifications !== false,
    showTransactionAmounts: r.showTransactionAmounts === true,
  };
}

export interface WalletPreferencesRead {
  /** The service wallet id of the session the record belongs to, or null. */
  identity: string | null;
  /** The stored record as the service sent it, or undefined (no session, loading, failed). */
  record: WalletPreferences | undefined;
  preferences: EffectivePreferences;
}

/** The signed-in wallet's preferences from the shared cached query. */
export function useWalletPreferences(): WalletPreferencesRead {
  const identity = useWalletSessionIdentity();
  const { data } = useQuery(walletPreferencesQueryOptions(identity));
  const record = identity === null ? undefined : data;
  return { identity, record, preferences: effectivePreferences(record) };
}

/** Replaces the cached record of the session with the one the service answered to a save. */
export function writeCachedPreferences(client: QueryClient, identity: string, record: WalletPreferences): void {
  client.setQueryData(walletPreferencesQueryOptions(identity).queryKey, record);
}

/** Shows a chosen theme at once, before its save is answered. */
export function writeCachedTheme(client: QueryClient, identity: string, theme: Theme): void {
  client.setQueryData<WalletPreferences>(walletPreferencesQueryOptions(identity).queryKey, (record) =>
    record === undefined ? record : { ...record, theme },
  );
}
