// GET and PUT /api/wallet/preferences: the signed-in wallet's preferences on the service.

import { customFetch } from "./custom-fetch";
import { readJson, readQueryOptions, useReadOperation, type ReadHookOptions } from "./read-operation";
import { flag, members, optional, text } from "./read-record";
import { sessionQueryKey } from "./session-query-key";

export type Theme = "dark" | "light" | "system";
export type AutoLock = "never" | "15m" | "30m" | "1h";

export interface WalletPreferences {
  theme?: string;
  autoLock?: string;
  language?: string;
  preferredFiat?: string;
  notificationsEnabled?: boolean;
  incomingTransactionNotifications?: boolean;
  completedTransactionNotifications?: boolean;
  securityNotifications?: boolean;
  updateNotifications?: boolean;
  showTransactionAmounts?: boolean;
}

export type WalletPreferencesUpdate = Partial<WalletPreferences>;

export const readWalletPreferences = members<WalletPreferences & Record<string, unknown>>({
  theme: optional(text),
  autoLock: optional(text),
  language: optional(text),
  preferredFiat: optional(text),
  notificationsEnabled: optional(flag),
  incomingTransactionNotifications: optional(flag),
  completedTransactionNotifications: optional(flag),
  securityNotifications: optional(flag),
  updateNotifications: optional(flag),
  showTransactionAmounts: optional(flag),
});

export const getGetWalletPreferencesUrl = () => "/api/wallet/preferences";
export const getUpdateWalletPreferencesUrl = getGetWalletPreferencesUrl;
export const getGetWalletPreferencesQueryKey = () => [getGetWalletPreferencesUrl()] as const;

export const getWalletPreferences = (request?: RequestInit): Promise<WalletPreferences> =>
  readJson(getGetWalletPreferencesUrl(), (value) => readWalletPreferences(value, "wallet preferences"), request);

/** Saves the changed members; answers the full stored record. */
export const updateWalletPreferences = async (
  update: WalletPreferencesUpdate,
  request?: RequestInit,
): Promise<WalletPreferences> =>
  readWalletPreferences(
    await customFetch<unknown>(getUpdateWalletPreferencesUrl(), {
      ...request,
      method: "PUT",
      headers: { "content-type": "application/json", ...request?.headers },
      body: JSON.stringify(update),
    }),
    "wallet preferences",
  );

export const getGetWalletPreferencesQueryOptions = (options?: ReadHookOptions<WalletPreferences>) =>
  readQueryOptions(getGetWalletPreferencesQueryKey(), getWalletPreferences, options);

export const useGetWalletPreferences = (options?: ReadHookOptions<WalletPreferences>) =>
  useReadOperation(getGetWalletPreferencesQueryOptions(options));

/** The preferences of the signed-in wallet, cached under its session and asked only while there is one. */
export const walletPreferencesQueryOptions = (identity: string | null) =>
  getGetWalletPreferencesQueryOptions({
    query: { queryKey: sessionQueryKey(getGetWalletPreferencesQueryKey(), identity), enabled: identity !== null },
  });
