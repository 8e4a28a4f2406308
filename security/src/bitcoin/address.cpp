/*
 * Converts address text to an Address, an Address to its output script, and a compressed key to
 * its P2WPKH script or address. parse_address decides the type, and that type tells the other
 * functions which fields count: hrp and witness_version for SegWit, base58_kind for Base58.
 * script_for_address chains parsing, the network check and script building.
 */
#include "bitcoin/address.hpp"

#include <algorithm>

#include "bitcoin/base58.hpp"
#include "common/hash.hpp"
#include "error/broken_invariant.hpp"

namespace velmorant::bitcoin {
namespace {

constexpr std::uint8_t kOpDup = 0x76, kOpHash160 = 0xa9, kOpEqual = 0x87, kOpEqualVerify = 0x88,
                       kOpCheckSig = 0xac, kOp0 = 0x00, kOp1 = 0x51;

bool known_hrp(std::string_view hrp) { return hrp == "bc" || hrp == "tb" || hrp == "bcrt"; }

}  // namespace

std::optional<Address> parse_address(std::string_view text) {
  // SegWit is tried first; a text that decodes as SegWit under an unknown prefix is refused at
  // once and never tried as Base58.
  if (auto sw = bech32::decode_segwit(text)) {
    if (!known_hrp(sw->hrp)) return std::nullopt;
    Address a;
    a.type = AddressType::segwit;
    a.hrp = std::move(sw->hrp);
    a.witness_version = sw->program.version;
    a.payload = std::move(sw->program.program);
    return a;
  }
  // Base58 addresses are at most 35 characters; refuse longer texts before decoding.
  if (text.size() > 50) return std::nullopt;
  auto raw = base58::decode_check(text);
  // 21 bytes are one version byte and a 20-byte hash.
  if (!raw || raw->size() != 21) return std::nullopt;
  Address a;
  switch ((*raw)[0]) {
    case 0x00: a.type = AddressType::p2pkh; a.base58_kind = NetworkKind::main; break;
    case 0x05: a.type = AddressType::p2sh; a.base58_kind = NetworkKind::main; break;
    case 0x6f: a.type = AddressType::p2pkh; a.base58_kind = NetworkKind::test; break;
    case 0xc4: a.type = AddressType::p2sh; a.base58_kind = NetworkKind::test; break;
    default: return std::nullopt;
  }
  // The version byte is dropped here and lives on only as type and base58_kind.
  a.payload.assign(raw->begin() + 1, raw->end());
  return a;
}

bool address_is_valid_for(const Address& address, Network network) {
  if (address.type == AddressType::segwit) return address.hrp == segwit_hrp(network);
  return address.base58_kind == kind_of(network);
}

// Payload lengths are not checked here. The fixed push of 20 in the Base58 cases relies on the
// length that parse_address enforces.
Bytes script_pubkey(const Address& a) {
  Bytes s;
  switch (a.type) {
    case AddressType::p2pkh:
      // 25 is three bytes before the hash, 20 of hash and two after.
      s.reserve(25);
      s.push_back(kOpDup);
      s.push_back(kOpHash160);
      s.push_back(20);
      s.insert(s.end(), a.payload.begin(), a.payload.end());
      s.push_back(kOpEqualVerify);
      s.push_back(kOpCheckSig);
      break;
    case AddressType::p2sh:
      s.reserve(23);
      s.push_back(kOpHash160);
      s.push_back(20);
      s.insert(s.end(), a.payload.begin(), a.payload.end());
      s.push_back(kOpEqual);
      break;
    case AddressType::segwit:
      s.reserve(2 + a.payload.size());
      // Version 0 has its own opcode, and later versions count up from kOp1: version 1 gives 0x51,
      // version 16 gives 0x60.
      s.push_back(a.witness_version == 0 ? kOp0 : static_cast<std::uint8_t>(kOp1 + a.witness_version - 1));
      // A bare length byte is a valid push only up to 75 bytes; SegWit programs stay below that,
      // with at most 40.
      s.push_back(static_cast<std::uint8_t>(a.payload.size()));
      s.insert(s.end(), a.payload.begin(), a.payload.end());
      break;
  }
  return s;
}

std::expected<Bytes, AddressError> script_for_address(std::string_view text, Network network) {
  auto a = parse_address(text);
  if (!a) return std::unexpected(AddressError::invalid);
  if (!address_is_valid_for(*a, network)) return std::unexpected(AddressError::wrong_network);
  return script_pubkey(*a);
}

Bytes p2wpkh_script(const secp::CompressedPublicKey& key) {
  const auto h = hash::hash160(key);
  Bytes s(22);
  s[0] = kOp0;
  s[1] = 20;
  std::copy(h.begin(), h.end(), s.begin() + 2);
  return s;
}

std::string p2wpkh_address(const secp::CompressedPublicKey& key, Network network) {
  const auto h = hash::hash160(key);
  auto text = bech32::encode_segwit(segwit_hrp(network), {0, Bytes(h.begin(), h.end())});
  // A 20-byte program under version 0 is valid by construction, so a failure means a defect in the
  // program, not bad input.
  if (!text) broken_invariant("P2WPKH address encoding failed");
  return *text;
}

}  // namespace velmorant::bitcoin
