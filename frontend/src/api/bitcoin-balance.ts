// GET /api/bitcoin/balance: the signed-in wallet's spendable on-chain balance.

import { readJson, readQueryOptions, useReadOperation, type ReadHookOptions } from "./read-operation";
import { members, sats } from "./read-record";
import { sessionQueryKey } from "./session-query-key";

export interface BitcoinBalance {
  availableSats: string;
}

export const readBitcoinBalance = members<BitcoinBalance & Record<string, unknown>>({ availableSats: sats });

export const getGetBitcoinBalanceUrl = () => "/api/bitcoin/balance";
export const getGetBitcoinBalanceQueryKey = () => [getGetBitcoinBalanceUrl()] as const;

export const getBitcoinBalance = (request?: RequestInit): Promise<BitcoinBalance> =>
  readJson(getGetBitcoinBalanceUrl(), (value) => readBitcoinBalance(value, "bitcoin balance"), request);

export const getGetBitcoinBalanceQueryOptions = (options?: ReadHookOptions<BitcoinBalance>) =>
  readQueryOptions(getGetBitcoinBalanceQueryKey(), getBitcoinBalance, options);

export const useGetBitcoinBalance = (options?: ReadHookOptions<BitcoinBalance>) =>
  useReadOperation(getGetBitcoinBalanceQueryOptions(options));

/** The balance of the signed-in wallet, cached under its session and asked only while there is one. */
export const bitcoinBalanceQueryOptions = (identity: string | null) =>
  getGetBitcoinBalanceQueryOptions({
    query: { queryKey: sessionQueryKey(getGetBitcoinBalanceQueryKey(), identity), enabled: identity !== null },
  });
