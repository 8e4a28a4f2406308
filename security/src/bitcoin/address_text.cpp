/*
 * Writes an Address back to text, the reverse of parse_address. SegWit goes straight to its
 * encoder, whose nullopt is passed on; Base58 gets back the version byte that parsing removed.
 */
#include "bitcoin/address_text.hpp"

#include "bitcoin/base58.hpp"
#include "bitcoin/bech32.hpp"

namespace velmorant::bitcoin {

std::optional<std::string> address_to_string(const Address& address) {
  if (address.type == AddressType::segwit)
    return bech32::encode_segwit(address.hrp, {address.witness_version, address.payload});
  const bool main = address.base58_kind == NetworkKind::main;
  // Test-network P2SH, for example, gives 0xc4.
  const std::uint8_t version = address.type == AddressType::p2pkh ? (main ? 0x00 : 0x6f) : (main ? 0x05 : 0xc4);
  Bytes payload;
  payload.reserve(1 + address.payload.size());
  payload.push_back(version);
  payload.insert(payload.end(), address.payload.begin(), address.payload.end());
  return base58::encode_check(payload);
}

}  // namespace velmorant::bitcoin
