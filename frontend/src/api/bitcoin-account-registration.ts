// POST /api/bitcoin/noncustodial/account: the wallet's own BIP84 account, registered with the
// service before it issues the account's addresses (receive) or prepares a payment from it (send).

import type { PublicBitcoinAccount } from "../native-bridge/native-records";
import { apiRequest } from "./api-runtime";

/** Registers the account with the service; only success is used. */
export async function registerBitcoinPublicAccount(accessToken: string, account: PublicBitcoinAccount): Promise<void> {
  await apiRequest("/api/bitcoin/noncustodial/account", {
    method: "POST",
    headers: { authorization: `Bearer ${accessToken}` },
    body: JSON.stringify({
      network: account.network,
      accountXpub: account.account_xpub,
      receiveDescriptor: account.receive_descriptor,
      changeDescriptor: account.change_descriptor,
      firstReceiveAddress: account.first_receive_address,
      firstChangeAddress: account.first_change_address,
    }),
  });
}
