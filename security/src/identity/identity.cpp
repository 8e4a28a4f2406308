/*
 * Derives two short identifiers from the SHA-256 digest of a 32-byte value: a hex id and a bech32m
 * address. Both depend on nothing but the input, so the same value gives the same text each time.
 */
#include "identity/identity.hpp"

#include "bitcoin/bech32.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"

namespace velmorant::velmorant_identity {

std::string wallet_id(std::span<const std::uint8_t, 32> value) {
  const auto digest = hash::sha256(value);
  return codec::hex_encode(ByteView(digest.data(), 16));
}

Result<std::string> address_from_public_key(std::span<const std::uint8_t, 32> key) {
  const auto digest = hash::sha256(key);
  // 20 bytes are 160 bits, which is exactly 32 groups of five, so padding adds no symbol here.
  auto five = bitcoin::bech32::convert_bits(ByteView(digest.data(), 20), 8, 5, true);
  if (!five) return fail(SecurityError::crypto_failed());
  std::vector<std::uint8_t> data;
  data.reserve(five->size() + 1);
  // The version is a five-bit symbol of its own and must not go through the bit conversion. The
  // address is then 5 characters of prefix, 1 separator, 33 symbols and 6 of checksum, 45 in all.
  data.push_back(1);
  data.insert(data.end(), five->begin(), five->end());
  auto text = bitcoin::bech32::encode(kAddressHrp, data, bitcoin::bech32::Encoding::bech32m);
  if (!text) return fail(SecurityError::crypto_failed());
  return std::move(*text);
}

}  // namespace velmorant::velmorant_identity
