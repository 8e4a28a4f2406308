// @ts-check
// The wallet's identity address: bech32m (BIP350) under "velmo" of version 1 and the first 20
// bytes of the SHA-256 of the identity public key. The service checks it against the key.

import { createHash } from "node:crypto";

const CHARSET = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
const BECH32M_CONST = 0x2bc830a3;
const GENERATORS = [0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3];

/** @param {number[]} values */
function polymod(values) {
  let chk = 1;
  for (const value of values) {
    const top = chk >>> 25;
    chk = ((chk & 0x1ffffff) << 5) ^ value;
    for (let i = 0; i < 5; i += 1) if ((top >>> i) & 1) chk ^= /** @type {number} */ (GENERATORS[i]);
  }
  return chk >>> 0;
}

/** @param {string} hrp */
function expandHrp(hrp) {
  const codes = [...hrp].map((c) => c.charCodeAt(0));
  return [...codes.map((c) => c >> 5), 0, ...codes.map((c) => c & 31)];
}

/** @param {Uint8Array} bytes */
function toFiveBits(bytes) {
  /** @type {number[]} */
  const out = [];
  let acc = 0;
  let bits = 0;
  for (const byte of bytes) {
    acc = (acc << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out.push((acc >>> bits) & 31);
    }
  }
  if (bits > 0) out.push((acc << (5 - bits)) & 31);
  return out;
}

/**
 * The identity address of a 32-byte public key.
 * @param {Buffer} publicKey
 */
export function identityAddress(publicKey) {
  const hrp = "velmo";
  const data = [1, ...toFiveBits(createHash("sha256").update(publicKey).digest().subarray(0, 20))];
  const mod = polymod([...expandHrp(hrp), ...data, 0, 0, 0, 0, 0, 0]) ^ BECH32M_CONST;
  const checksum = Array.from({ length: 6 }, (_, i) => (mod >>> (5 * (5 - i))) & 31);
  return `${hrp}1${[...data, ...checksum].map((v) => CHARSET[v]).join("")}`;
}
