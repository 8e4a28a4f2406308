// The names a contact's Bitcoin network is shown under, the same in every locale.

import type { BitcoinNetwork } from "../../lib/bitcoin-address";

const NETWORK_LABELS: Readonly<Record<BitcoinNetwork, string>> = {
  mainnet: "Bitcoin Mainnet",
  signet: "Signet",
  regtest: "Regtest",
};

export function networkLabel(network: BitcoinNetwork): string {
  return NETWORK_LABELS[network];
}
