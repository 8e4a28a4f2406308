#pragma once
// The three Bitcoin networks the wallet knows, and what each one fixes.
#include <cstdint>
#include <string_view>

#include "error/security_error.hpp"

namespace velmorant::bitcoin {

enum class Network : std::uint8_t { mainnet, signet, regtest };

// The kind of a network as extended keys and Base58 addresses see it.
enum class NetworkKind : std::uint8_t { main, test };

// "mainnet", "signet" or "regtest", exactly; anything else is
// InvalidPsbt("unknown bitcoin network").
Result<Network> network(std::string_view name);

std::string_view network_name(Network n) noexcept;
NetworkKind kind_of(Network n) noexcept;
// BIP44 coin type: 0 on mainnet, 1 on the test networks.
std::uint32_t coin_type(Network n) noexcept;
// Human-readable part of SegWit addresses: "bc", "tb", "bcrt".
std::string_view segwit_hrp(Network n) noexcept;

}  // namespace velmorant::bitcoin
