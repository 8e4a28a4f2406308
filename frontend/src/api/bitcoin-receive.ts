// The receive screen's service calls: the Bitcoin status as one request, the registration of the
// wallet's own BIP84 account, and a receive address issued by the service.

import type { PublicBitcoinAccount } from "../native-records";
import { apiRequest } from "./api-runtime";
import { readBitcoinOperationalStatus, type BitcoinOperationalStatus } from "./bitcoin-status";
import { members, text } from "./read-record";

/** The status members the receive screen reads beyond the shared ones (absent in older services). */
export interface ReceiveNetworkStatus extends BitcoinOperationalStatus {
  blocks?: unknown;
  requiredConfirmations?: unknown;
}

export async function requestBitcoinStatus(): Promise<ReceiveNetworkStatus> {
  return readBitcoinOperationalStatus(await apiRequest("/api/bitcoin/status"), "bitcoin status");
}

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

const readIssuedAddress = members<{ address: string } & Record<string, unknown>>({ address: text });

/** A receive address the service issues (it may differ on every request). */
export async function createBitcoinReceiveAddress(accessToken: string): Promise<string> {
  const reply = await apiRequest("/api/bitcoin/receive/address", {
    method: "POST",
    headers: { authorization: `Bearer ${accessToken}` },
    body: "{}",
  });
  return readIssuedAddress(reply, "receive address").address;
}
