// The receive screen's service calls: the Bitcoin status as one request and a receive address
// issued by the service.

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
