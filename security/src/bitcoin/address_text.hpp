#pragma once
// The standard text form of a parsed address: Base58Check for P2PKH and P2SH, lower-case
// bech32 for witness version 0 and bech32m for later versions (BIP173, BIP350).
#include <optional>
#include <string>

#include "bitcoin/address.hpp"

namespace velmorant::bitcoin {

// nullopt only for an address that no parser gives (a SegWit program outside the rules).
std::optional<std::string> address_to_string(const Address& address);

}  // namespace velmorant::bitcoin
