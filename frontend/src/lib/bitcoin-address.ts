// Checks a Bitcoin destination typed or pasted by the user and derives the output script it pays:
// segregated-witness addresses (bech32 for version 0, bech32m for version 1) and the two Base58Check
// forms. Only the three networks the wallet knows are accepted, and each only with its own prefix
// or version bytes.

import { sha256 } from "@noble/hashes/sha2.js";
import { bech32, bech32m, createBase58check, hex, type Bech32Decoded } from "@scure/base";

export type BitcoinNetwork = "mainnet" | "signet" | "regtest";
export type BitcoinAddressType = "p2wpkh" | "p2wsh" | "p2tr" | "p2pkh" | "p2sh";

export interface BitcoinDestination {
  /** Lower case for segregated-witness addresses; Base58 addresses exactly as given. */
  canonicalAddress: string;
  addressType: BitcoinAddressType;
  /** Lowercase hexadecimal of the output script. */
  scriptPubKeyHex: string;
}

export const INVALID_DESTINATION = "invalid Bitcoin destination";
export const MIXED_CASE_DESTINATION = "mixed-case Bitcoin destination";
export const NETWORK_MISMATCH = "Bitcoin destination network mismatch";
export const UNSUPPORTED_WITNESS = "unsupported Bitcoin witness destination";
export const INVALID_PAYLOAD = "invalid Bitcoin destination payload";

export const BITCOIN_NETWORKS: readonly BitcoinNetwork[] = ["mainnet", "signet", "regtest"];

const MIN_ADDRESS_LENGTH = 14;
/** The bech32 length limit of BIP-173, also the bound for every other form. */
const MAX_ADDRESS_LENGTH = 90;
const BASE58_PAYLOAD_LENGTH = 21;

const WITNESS_PREFIX: Record<BitcoinNetwork, string> = { mainnet: "bc", signet: "tb", regtest: "bcrt" };
const WITNESS_PREFIXES = ["bc1", "tb1", "bcrt1"];

const P2PKH_VERSION: Record<BitcoinNetwork, number> = { mainnet: 0, signet: 111, regtest: 111 };
const P2SH_VERSION: Record<BitcoinNetwork, number> = { mainnet: 5, signet: 196, regtest: 196 };

const base58check = createBase58check(sha256);

export function isBitcoinNetwork(value: unknown): value is BitcoinNetwork {
  return typeof value === "string" && (BITCOIN_NETWORKS as readonly string[]).includes(value);
}

function printableAscii(text: string): boolean {
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code < 0x21 || code > 0x7e) return false;
  }
  return true;
}

function witnessDestination(address: string, network: BitcoinNetwork): BitcoinDestination {
  if (address !== address.toLowerCase() && address !== address.toUpperCase()) {
    throw new Error(MIXED_CASE_DESTINATION);
  }
  let decoded: Bech32Decoded;
  let encoding: "bech32" | "bech32m";
  try {
    decoded = bech32.decode(address, MAX_ADDRESS_LENGTH);
    encoding = "bech32";
  } catch {
    // Not bech32: the bech32m decoder's own error is the one that explains the failure.
    decoded = bech32m.decode(address, MAX_ADDRESS_LENGTH);
    encoding = "bech32m";
  }
  if (decoded.prefix !== WITNESS_PREFIX[network]) throw new Error(NETWORK_MISMATCH);
  const [version, ...programWords] = decoded.words;
  if (version === undefined) throw new Error(UNSUPPORTED_WITNESS);
  const program = bech32.fromWords(programWords);
  const programHex = hex.encode(program);
  let destination: Omit<BitcoinDestination, "canonicalAddress"> | null = null;
  if (version === 0 && encoding === "bech32" && program.length === 20) {
    destination = { addressType: "p2wpkh", scriptPubKeyHex: `0014${programHex}` };
  } else if (version === 0 && encoding === "bech32" && program.length === 32) {
    destination = { addressType: "p2wsh", scriptPubKeyHex: `0020${programHex}` };
  } else if (version === 1 && encoding === "bech32m" && program.length === 32) {
    destination = { addressType: "p2tr", scriptPubKeyHex: `5120${programHex}` };
  }
  if (destination === null) throw new Error(UNSUPPORTED_WITNESS);
  return { canonicalAddress: address.toLowerCase(), ...destination };
}

function base58Destination(address: string, network: BitcoinNetwork): BitcoinDestination {
  const payload = base58check.decode(address);
  if (payload.length !== BASE58_PAYLOAD_LENGTH) throw new Error(INVALID_PAYLOAD);
  const hash = hex.encode(payload.subarray(1));
  if (payload[0] === P2PKH_VERSION[network]) {
    return { canonicalAddress: address, addressType: "p2pkh", scriptPubKeyHex: `76a914${hash}88ac` };
  }
  if (payload[0] === P2SH_VERSION[network]) {
    return { canonicalAddress: address, addressType: "p2sh", scriptPubKeyHex: `a914${hash}87` };
  }
  throw new Error(NETWORK_MISMATCH);
}

/**
 * The destination an address pays on the given network, or an error whose message says why it
 * cannot be used (one of the texts above, or the codec's own text for a string that does not
 * decode at all).
 */
export function validateBitcoinDestination(address: string, network: string): BitcoinDestination {
  if (
    !isBitcoinNetwork(network) ||
    typeof address !== "string" ||
    address.length < MIN_ADDRESS_LENGTH ||
    address.length > MAX_ADDRESS_LENGTH ||
    !printableAscii(address)
  ) {
    throw new Error(INVALID_DESTINATION);
  }
  const lowered = address.toLowerCase();
  if (WITNESS_PREFIXES.some((prefix) => lowered.startsWith(prefix))) return witnessDestination(address, network);
  return base58Destination(address, network);
}
