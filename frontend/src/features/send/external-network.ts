// The external network's own name where the texts say "Mainnet": a wallet on a test network never
// reads "Mainnet" for the chain it pays on. The test networks' names are the same in every locale.

import { useQuery } from "@tanstack/react-query";
import { getGetBitcoinOperationalStatusQueryKey } from "../../api/bitcoin-status";
import { fetchBitcoinStatus } from "./send-service";

const TEST_CHAINS: Readonly<Record<string, string>> = { regtest: "Regtest", signet: "Signet" };

/** "Regtest" or "Signet" for a test chain; undefined for mainnet or an unknown chain. */
export function testChainName(chain: string | undefined): string | undefined {
  return chain === undefined ? undefined : TEST_CHAINS[chain];
}

/** The text with "Mainnet" written as the test chain's name when the wallet pays on one. */
export function nameChain(text: string, chain: string | undefined): string {
  const name = testChainName(chain);
  return name === undefined ? text : text.replace(/Mainnet/g, name);
}

/** The chain of the service's last Bitcoin status (the send screen's cached read). */
export function useWalletChain(): string | undefined {
  const status = useQuery({ queryKey: getGetBitcoinOperationalStatusQueryKey(), queryFn: () => fetchBitcoinStatus(), staleTime: Infinity, retry: false });
  return status.data?.chain;
}
