// GET /api/bitcoin/status (public): what the service's Bitcoin node and signing support can do.

import { readJson, readQueryOptions, useReadOperation, type ReadHookOptions } from "./read-operation";
import { flag, members, num, text } from "./read-record";

export interface BitcoinOperationalStatus {
  available: boolean;
  configuredNetwork: string;
  chain: string;
  chainCurrent: boolean;
  verificationProgress: number;
  nonCustodialEnabled: boolean;
  nonCustodialSendEnabled: boolean;
  nonCustodialReceiveEnabled: boolean;
  nonCustodialWatchWalletReady: boolean;
}

export const readBitcoinOperationalStatus = members<BitcoinOperationalStatus & Record<string, unknown>>({
  available: flag,
  configuredNetwork: text,
  chain: text,
  chainCurrent: flag,
  verificationProgress: num,
  nonCustodialEnabled: flag,
  nonCustodialSendEnabled: flag,
  nonCustodialReceiveEnabled: flag,
  nonCustodialWatchWalletReady: flag,
});

export const getGetBitcoinOperationalStatusUrl = () => "/api/bitcoin/status";
export const getGetBitcoinOperationalStatusQueryKey = () => [getGetBitcoinOperationalStatusUrl()] as const;

export const getBitcoinOperationalStatus = (request?: RequestInit): Promise<BitcoinOperationalStatus> =>
  readJson(getGetBitcoinOperationalStatusUrl(), (value) => readBitcoinOperationalStatus(value, "bitcoin status"), request);

export const getGetBitcoinOperationalStatusQueryOptions = (options?: ReadHookOptions<BitcoinOperationalStatus>) =>
  readQueryOptions(getGetBitcoinOperationalStatusQueryKey(), getBitcoinOperationalStatus, options);

export const useGetBitcoinOperationalStatus = (options?: ReadHookOptions<BitcoinOperationalStatus>) =>
  useReadOperation(getGetBitcoinOperationalStatusQueryOptions(options));
