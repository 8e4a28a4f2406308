// GET /api/wallet/summary: the signed-in wallet's balances.

import { readJson, readQueryOptions, useReadOperation, type ReadHookOptions } from "./read-operation";
import { members, sats, text } from "./read-record";
import { sessionQueryKey } from "./session-query-key";

export interface WalletSummary {
  availableSats: string;
  btcBalance: string;
  privateBalance: string;
  pendingSats: string;
  pendingBalance: string;
  confirmedDepositSats: string;
  network: string;
  walletName: string;
  walletId: string;
}

const decimal = (value: unknown, path: string) => (typeof value === "number" ? String(value) : text(value, path));

export const readWalletSummary = members<WalletSummary & Record<string, unknown>>({
  availableSats: sats,
  btcBalance: decimal,
  privateBalance: decimal,
  pendingSats: sats,
  pendingBalance: decimal,
  confirmedDepositSats: sats,
  network: text,
  walletName: text,
  walletId: text,
});

export const getGetWalletSummaryUrl = () => "/api/wallet/summary";
export const getGetWalletSummaryQueryKey = () => [getGetWalletSummaryUrl()] as const;

export const getWalletSummary = (request?: RequestInit): Promise<WalletSummary> =>
  readJson(getGetWalletSummaryUrl(), (value) => readWalletSummary(value, "wallet summary"), request);

export const getGetWalletSummaryQueryOptions = (options?: ReadHookOptions<WalletSummary>) =>
  readQueryOptions(getGetWalletSummaryQueryKey(), getWalletSummary, options);

export const useGetWalletSummary = (options?: ReadHookOptions<WalletSummary>) =>
  useReadOperation(getGetWalletSummaryQueryOptions(options));

/** The summary of the signed-in wallet, cached under its session and asked only while there is one. */
export const walletSummaryQueryOptions = (identity: string | null) =>
  getGetWalletSummaryQueryOptions({
    query: { queryKey: sessionQueryKey(getGetWalletSummaryQueryKey(), identity), enabled: identity !== null },
  });

