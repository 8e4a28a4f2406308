// Velmorant Private addresses: bech32m with the human-readable part "velmo", address version 1 as
// the first word and a 20-byte payload.

import { bech32m } from "@scure/base";

export const UNSUPPORTED_PRIVATE_ADDRESS = "unsupported Velmorant address";
export const INVALID_PRIVATE_PAYLOAD = "invalid Velmorant address payload";

const PRIVATE_PREFIX = "velmo";
const PRIVATE_ADDRESS_VERSION = 1;
const PRIVATE_PAYLOAD_LENGTH = 20;
const MAX_ADDRESS_LENGTH = 90;

/** The 20-byte payload of a private address; throws with the reason otherwise. */
export function decodePrivateAddress(address: string): Uint8Array {
  const decoded = bech32m.decode(address, MAX_ADDRESS_LENGTH);
  const [version, ...payloadWords] = decoded.words;
  if (decoded.prefix !== PRIVATE_PREFIX || version !== PRIVATE_ADDRESS_VERSION) {
    throw new Error(UNSUPPORTED_PRIVATE_ADDRESS);
  }
  const payload = bech32m.fromWordsUnsafe(payloadWords);
  if (payload === undefined || payload.length !== PRIVATE_PAYLOAD_LENGTH) throw new Error(INVALID_PRIVATE_PAYLOAD);
  return payload;
}

export function isPrivateAddress(address: string): boolean {
  try {
    decodePrivateAddress(address);
    return true;
  } catch {
    return false;
  }
}
