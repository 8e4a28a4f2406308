// GET /api/market/btc-rates (public): the fiat price of one bitcoin in minor units.

import { readJson, readQueryOptions, useReadOperation, type ReadHookOptions } from "./read-operation";
import { list, members, sats, text } from "./read-record";

export interface FiatRate {
  currency: string;
  rateMinorPerBtc: string;
}

export interface BitcoinFiatRates {
  rates: FiatRate[];
}

const readRate = members<FiatRate & Record<string, unknown>>({ currency: text, rateMinorPerBtc: sats });
export const readBitcoinFiatRates = members<BitcoinFiatRates & Record<string, unknown>>({ rates: list(readRate) });

export const getGetBitcoinFiatRatesUrl = () => "/api/market/btc-rates";
export const getGetBitcoinFiatRatesQueryKey = () => [getGetBitcoinFiatRatesUrl()] as const;

export const getBitcoinFiatRates = (request?: RequestInit): Promise<BitcoinFiatRates> =>
  readJson(getGetBitcoinFiatRatesUrl(), (value) => readBitcoinFiatRates(value, "fiat rates"), request);

export const getGetBitcoinFiatRatesQueryOptions = (options?: ReadHookOptions<BitcoinFiatRates>) =>
  readQueryOptions(getGetBitcoinFiatRatesQueryKey(), getBitcoinFiatRates, options);

export const useGetBitcoinFiatRates = (options?: ReadHookOptions<BitcoinFiatRates>) =>
  useReadOperation(getGetBitcoinFiatRatesQueryOptions(options));
