#pragma once
// Bitcoin addresses: parsing (Base58Check P2PKH/P2SH, bech32/bech32m SegWit), the network
// rules, and output scripts. Callers turn the small error enum into their own texts.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "bitcoin/bech32.hpp"
#include "bitcoin/network.hpp"
#include "bitcoin/secp.hpp"
#include "common/bytes.hpp"

namespace velmorant::bitcoin {

enum class AddressType : std::uint8_t { p2pkh, p2sh, segwit };

struct Address {
  AddressType type = AddressType::segwit;
  // Base58 addresses: the network kind of the version byte (0x00/0x05 main, 0x6f/0xc4 test).
  NetworkKind base58_kind = NetworkKind::main;
  // SegWit addresses: the lower-case human-readable part.
  std::string hrp;
  // Base58: the 20-byte hash; SegWit: the witness version and program.
  std::uint8_t witness_version = 0;
  Bytes payload;
};

// Parses an address of any network: Base58Check with one of the four P2PKH/P2SH versions
// (21 bytes), or a SegWit address under the HRP "bc", "tb" or "bcrt" (all lower or all upper
// case). nullopt for anything else.
std::optional<Address> parse_address(std::string_view text);

// Whether a parsed address may be used on a network: a Base58 address by the kind of its
// version byte (test versions serve signet and regtest alike); a SegWit address by its HRP
// ("bc" mainnet, "tb" signet, "bcrt" regtest).
bool address_is_valid_for(const Address& address, Network network);

// The output script (scriptPubKey) the address pays to.
Bytes script_pubkey(const Address& address);

enum class AddressError : std::uint8_t { invalid, wrong_network };
// Parse, check the network, and return the output script.
std::expected<Bytes, AddressError> script_for_address(std::string_view text, Network network);

// P2WPKH: OP_0 PUSH20 HASH160(compressed key).
Bytes p2wpkh_script(const secp::CompressedPublicKey& key);
// The lower-case bech32 P2WPKH address of a compressed key on a network.
std::string p2wpkh_address(const secp::CompressedPublicKey& key, Network network);

}  // namespace velmorant::bitcoin
