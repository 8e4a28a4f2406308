#pragma once
// bech32 (BIP173) and bech32m (BIP350), and SegWit addresses on top of them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.hpp"

namespace velmorant::bitcoin::bech32 {

enum class Encoding : std::uint8_t { bech32, bech32m };

struct Decoded {
  Encoding encoding;
  std::string hrp;                  // lower case
  std::vector<std::uint8_t> data;   // 5-bit values, checksum removed
};

// Encodes a lower-case HRP and 5-bit values. nullopt when the HRP is empty, holds a
// character outside 33..126 or an upper-case letter, a value is not 5-bit, or the result
// would exceed 90 characters.
std::optional<std::string> encode(std::string_view hrp, const std::vector<std::uint8_t>& data,
                                  Encoding encoding);

// Decodes a bech32 or bech32m string (at most 90 characters, all lower or all upper case,
// HRP of 1..83 characters in 33..126, at least 6 checksum characters). The checksum decides
// the encoding.
std::optional<Decoded> decode(std::string_view text);

// Whether data (lower-case data characters, the six of the checksum included) ends in a good
// bech32 or bech32m checksum under hrp, at any length (decode() stops at 90 characters).
bool has_valid_checksum(std::string_view hrp, std::string_view data) noexcept;

// Regroups bit groups (8 -> 5 with padding, 5 -> 8 without, the BIP173 rules).
std::optional<std::vector<std::uint8_t>> convert_bits(ByteView in, int from_bits, int to_bits,
                                                      bool pad);

struct SegwitProgram {
  std::uint8_t version = 0;  // 0..16
  Bytes program;             // 2..40 bytes; 20 or 32 for version 0
};

// The SegWit address of a witness program under an HRP (bech32 for version 0, bech32m
// otherwise); nullopt for an invalid program.
std::optional<std::string> encode_segwit(std::string_view hrp, const SegwitProgram& program);

struct DecodedSegwit {
  std::string hrp;  // lower case
  SegwitProgram program;
};
// Decodes a SegWit address under any HRP, with every BIP173/BIP350 rule: version 0..16,
// version 0 in bech32 with a 20- or 32-byte program, versions 1..16 in bech32m with
// 2..40 bytes, no non-zero padding.
std::optional<DecodedSegwit> decode_segwit(std::string_view text);

}  // namespace velmorant::bitcoin::bech32
