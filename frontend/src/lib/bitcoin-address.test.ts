import { describe, expect, it } from "vitest";
import {
  INVALID_DESTINATION,
  INVALID_PAYLOAD,
  MIXED_CASE_DESTINATION,
  NETWORK_MISMATCH,
  UNSUPPORTED_WITNESS,
  validateBitcoinDestination,
} from "./bitcoin-address";

const P20 = "751e76e8199196d454941c45d1b3a323f1433bd6";
const P32 = "1863143c14c5166804bd19203356da136c985678cd4d27a1b8c6329604903262";
const T32 = "79be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";

type Accepted = [address: string, network: string, canonical: string, type: string, script: string];

// BIP-173 and BIP-350 valid addresses that this wallet pays, plus the same programs under regtest's
// prefix, and the four Base58Check forms.
const accepted: Accepted[] = [
  ["BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4", "mainnet", "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "p2wpkh", `0014${P20}`],
  ["bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "mainnet", "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "p2wpkh", `0014${P20}`],
  ["bc1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3qccfmv3", "mainnet",
    "bc1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3qccfmv3", "p2wsh", `0020${P32}`],
  ["tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", "signet", "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", "p2wpkh", `0014${P20}`],
  ["tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7", "signet",
    "tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7", "p2wsh", `0020${P32}`],
  ["tb1qqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesrxh6hy", "signet",
    "tb1qqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesrxh6hy", "p2wsh",
    "0020000000c4a5cad46221b2a187905e5266362b99d5e91c6ce24d165dab93e86433"],
  ["tb1pqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesf3hn0c", "signet",
    "tb1pqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesf3hn0c", "p2tr",
    "5120000000c4a5cad46221b2a187905e5266362b99d5e91c6ce24d165dab93e86433"],
  ["bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0", "mainnet",
    "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0", "p2tr", `5120${T32}`],
  ["bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080", "regtest", "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080", "p2wpkh", `0014${P20}`],
  ["BCRT1QRP33G0Q5C5TXSP9ARYSRX4K6ZDKFS4NCE4XJ0GDCCCEFVPYSXF3QZF4JRY", "regtest",
    "bcrt1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3qzf4jry", "p2wsh", `0020${P32}`],
  ["bcrt1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqc8gma6", "regtest",
    "bcrt1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqc8gma6", "p2tr", `5120${T32}`],
  ["1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", "mainnet", "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", "p2pkh",
    "76a91477bff20c60e522dfaa3350c39b030a5d004e839a88ac"],
  ["3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", "mainnet", "3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", "p2sh",
    "a914b472a266d0bd89c13706a4132ccfb16f7c3b9fcb87"],
  ["mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", "signet", "mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", "p2pkh",
    "76a914243f1394f44554f4ce3fd68649c19adc483ce92488ac"],
  ["mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", "regtest", "mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", "p2pkh",
    "76a914243f1394f44554f4ce3fd68649c19adc483ce92488ac"],
  ["2MzQwSSnBHWHqSAqtTVQ6v47XtaisrJa1Vc", "signet", "2MzQwSSnBHWHqSAqtTVQ6v47XtaisrJa1Vc", "p2sh",
    "a9144e9f39ca4688ff102128ea4ccda34105324305b087"],
  ["2MzQwSSnBHWHqSAqtTVQ6v47XtaisrJa1Vc", "regtest", "2MzQwSSnBHWHqSAqtTVQ6v47XtaisrJa1Vc", "p2sh",
    "a9144e9f39ca4688ff102128ea4ccda34105324305b087"],
];

type Refused = [address: string, network: string, reason: string | RegExp];
const ANY_CODEC_ERROR = /./;

const refused: Refused[] = [
  // Shape of the text.
  ["bc1qw508d6qej", "mainnet", INVALID_DESTINATION], // 13 characters
  [`bc1q${"q".repeat(87)}`, "mainnet", INVALID_DESTINATION], // 91 characters
  ["bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4 ", "mainnet", INVALID_DESTINATION],
  ["bc1qw508d6qejxtdg4y5r3zarvaryé0c5xw7kv8f3t4", "mainnet", INVALID_DESTINATION],
  ["1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", "testnet", INVALID_DESTINATION],
  ["1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", "", INVALID_DESTINATION],
  // BIP-173 invalid addresses.
  ["tc1qw508d6qejxtdg4y5r3zarvary0c5xw7kg3g4ty", "mainnet", ANY_CODEC_ERROR], // not a witness prefix: Base58 fails
  ["bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5", "mainnet", ANY_CODEC_ERROR], // checksum
  ["BC13W508D6QEJXTDG4Y5R3ZARVARY0C5XW7KN40WF2", "mainnet", UNSUPPORTED_WITNESS], // version 17
  ["bc1rw5uspcuh", "mainnet", INVALID_DESTINATION], // 12 characters
  ["bc10w508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7kw5rljs90", "mainnet", UNSUPPORTED_WITNESS],
  ["BC1QR508D6QEJXTDG4Y5R3ZARVARYV98GJ9P", "mainnet", UNSUPPORTED_WITNESS], // version 0, 16 bytes
  ["tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sL5k7", "signet", MIXED_CASE_DESTINATION],
  ["bc1zw508d6qejxtdg4y5r3zarvaryvqyzf3du", "mainnet", ANY_CODEC_ERROR], // padding of more than 4 bits
  ["tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3pjxtptv", "signet", ANY_CODEC_ERROR], // non-zero padding
  // BIP-350 invalid addresses.
  ["bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqh2y7hd", "mainnet", UNSUPPORTED_WITNESS], // v1 in bech32
  ["tb1z0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqglt7rf", "signet", UNSUPPORTED_WITNESS], // v2 in bech32
  ["BC1S0XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ54WELL", "mainnet", UNSUPPORTED_WITNESS], // v16 in bech32
  ["bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kemeawh", "mainnet", UNSUPPORTED_WITNESS], // v0 in bech32m
  ["tb1q0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq24jc47", "signet", UNSUPPORTED_WITNESS], // v0 in bech32m
  ["bc1p38j9r5y49hruaue7wxjce0updqjuyyx0kh56v8s25huc6995vvpql3jow4", "mainnet", ANY_CODEC_ERROR], // "o" in checksum
  ["BC130XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ7ZWS8R", "mainnet", UNSUPPORTED_WITNESS], // version 17
  ["bc1pw5dgrnzv", "mainnet", INVALID_DESTINATION], // 12 characters
  ["bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7v8n0nx0muaewav253zgeav", "mainnet", UNSUPPORTED_WITNESS], // 41 bytes
  ["tb1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq47Zagq", "signet", MIXED_CASE_DESTINATION],
  ["bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7v07qwwzcrf", "mainnet", ANY_CODEC_ERROR],
  ["tb1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vpggkg4j", "signet", ANY_CODEC_ERROR],
  // Other encodings of programs this wallet pays.
  ["bc1zw508d6qejxtdg4y5r3zarvaryvaxxpcs", "mainnet", UNSUPPORTED_WITNESS], // v2 in bech32m (valid BIP-350)
  ["BC1SW50QGDZ25J", "mainnet", UNSUPPORTED_WITNESS], // v16 in bech32m (valid BIP-350)
  ["bc1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3qdyehfn", "mainnet", UNSUPPORTED_WITNESS], // v0, 32 bytes, bech32m
  ["bcrt1pw508d6qejxtdg4y5r3zarvary0c5xw7k62vg0x", "regtest", UNSUPPORTED_WITNESS], // v1 with 20 bytes
  // Wrong network.
  ["bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "signet", NETWORK_MISMATCH],
  ["tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", "regtest", NETWORK_MISMATCH],
  ["tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", "mainnet", NETWORK_MISMATCH],
  ["bcrt1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqc8gma6", "signet", NETWORK_MISMATCH],
  ["tb1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq47zagq", "regtest", NETWORK_MISMATCH],
  ["mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", "mainnet", NETWORK_MISMATCH],
  ["2MzQwSSnBHWHqSAqtTVQ6v47XtaisrJa1Vc", "mainnet", NETWORK_MISMATCH],
  ["1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", "signet", NETWORK_MISMATCH],
  ["3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", "regtest", NETWORK_MISMATCH],
  ["LVuDpNCSSj6pQ7t9Pv6d6sUkLKoqDEVUnJ", "mainnet", NETWORK_MISMATCH], // version 48
  // Base58Check damage and payload size.
  ["1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN3", "mainnet", ANY_CODEC_ERROR], // checksum
  ["1p8KevEo5z2dqhHVZQ6v6D6s8PRnAtbespV", "mainnet", INVALID_PAYLOAD], // 22 bytes
];

describe("validateBitcoinDestination", () => {
  it.each(accepted)("accepts %s on %s", (address, network, canonicalAddress, addressType, scriptPubKeyHex) => {
    expect(validateBitcoinDestination(address, network)).toStrictEqual({ canonicalAddress, addressType, scriptPubKeyHex });
  });

  it.each(refused)("refuses %s on %s", (address, network, reason) => {
    expect(() => validateBitcoinDestination(address, network)).toThrow(reason);
  });

  it("refuses mixed case before it looks at the checksum or the network", () => {
    expect(() => validateBitcoinDestination("bC1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "signet")).toThrow(
      MIXED_CASE_DESTINATION,
    );
  });

  it("accepts exactly 90 characters and refuses a non-text address", () => {
    // A 90-character segwit string with a bad checksum gets past the length check to the decoder.
    const ninety = `bc1q${"q".repeat(86)}`;
    expect(ninety).toHaveLength(90);
    expect(() => validateBitcoinDestination(ninety, "mainnet")).toThrow();
    expect(() => validateBitcoinDestination(ninety, "mainnet")).not.toThrow(INVALID_DESTINATION);
    expect(() => validateBitcoinDestination(undefined as unknown as string, "mainnet")).toThrow(INVALID_DESTINATION);
  });
});
