// GET /api/market/btc-rates (public): the fiat price of one bitcoin in minor units.

import { readJson, readQueryOptions, useReadOperation, type ReadHookOptions } from "./read-operation";
import { flag, list, members, optional, sats, text } from "./read-record";

export interface FiatRate {
  currency: string;
  rateMinorPerBtc: string;
  /** When the rate was taken (ISO 8601), when the service says. */
  timestamp?: string | undefined;
  stale?: boolean | undefined;
}

export interface BitcoinFiatRates {
  rates: FiatRate[];
}

const readRate = members<FiatRate & Record<string, unknown>>({
  currency: text,
  rateMinorPerBtc: sats,
  timestamp: optional(text),
  stale: optional(flag),
});
export const readBitcoinFiatRates = members<BitcoinFiatRates & Record<string, unknown>>({ rates: list(readRate) });

export const getGetBitcoinFiatRatesUrl = () => "/api/market/btc-rates";
export const getGetBitcoinFiatRatesQueryKey = () => [getGetBitcoinFiatRatesUrl()] as const;

export const getBitcoinFiatRates = (request?: RequestInit): Promise<BitcoinFiatRates> =>
  readJson(getGetBitcoinFiatRatesUrl(), (value) => readBitcoinFiatRates(value, "fiat rates"), request);

export const getGetBitcoinFiatRatesQueryOptions = (options?: ReadHookOptions<BitcoinFiatRates>) =>
  readQueryOptions(getGetBitcoinFiatRatesQueryKey(), getBitcoinFiatRates, options);

export const useGetBitcoinFiatRates = (options?: ReadHookOptions<BitcoinFiatRates>) =>
  useReadOperation(getGetBitcoinFiatRatesQueryOptions(options));
