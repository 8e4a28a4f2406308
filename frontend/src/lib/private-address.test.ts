import { describe, expect, it } from "vitest";
import { INVALID_PRIVATE_PAYLOAD, UNSUPPORTED_PRIVATE_ADDRESS, decodePrivateAddress, isPrivateAddress } from "./private-address";

const PAYLOAD = "00112233445566778899aabbccddeeff00112233";
const VALID = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";

function hexOf(bytes: Uint8Array): string {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

describe("private addresses", () => {
  it.each([VALID, VALID.toUpperCase()])("decodes %s to its 20-byte payload", (address) => {
    expect(hexOf(decodePrivateAddress(address))).toBe(PAYLOAD);
    expect(isPrivateAddress(address)).toBe(true);
  });

  it.each<[string, string, string | RegExp]>([
    ["another human-readable part", "velmx1pqqgjyv6y24n80zye42aueh0wluqpzg3nvyq45j", UNSUPPORTED_PRIVATE_ADDRESS],
    ["first word 0", "velmo1qqqgjyv6y24n80zye42aueh0wluqpzg3njta3y7", UNSUPPORTED_PRIVATE_ADDRESS],
    ["a Bitcoin address", "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0", UNSUPPORTED_PRIVATE_ADDRESS],
    ["a 19-byte payload", "velmo1pqqgjyv6y24n80zye42aueh0wluqpzgsvj4uxf", INVALID_PRIVATE_PAYLOAD],
    ["a 21-byte payload", "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3nqu7x5dde", INVALID_PRIVATE_PAYLOAD],
    ["a bech32 checksum", "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3nvf6kvh", /./],
    ["mixed case", "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3nE426f4", /./],
    ["a damaged checksum", "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f5", /./],
  ])("refuses %s", (_, address, reason) => {
    expect(() => decodePrivateAddress(address)).toThrow(reason);
    expect(isPrivateAddress(address)).toBe(false);
  });
});
