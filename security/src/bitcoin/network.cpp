/*
 * Maps network names to the constants each network fixes; signet and regtest share the test key
 * kind and coin type 1 but differ in address prefix.
 */
#include "bitcoin/network.hpp"

namespace velmorant::bitcoin {

Result<Network> network(std::string_view name) {
  if (name == "mainnet") return Network::mainnet;
  if (name == "signet") return Network::signet;
  if (name == "regtest") return Network::regtest;
  return fail(SecurityError::invalid_psbt("unknown bitcoin network"));
}

std::string_view network_name(Network n) noexcept {
  switch (n) {
    case Network::mainnet: return "mainnet";
    case Network::signet: return "signet";
    case Network::regtest: return "regtest";
  }
  // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
  // warn about an unhandled network.
  return "mainnet";
}

NetworkKind kind_of(Network n) noexcept {
  return n == Network::mainnet ? NetworkKind::main : NetworkKind::test;
}

std::uint32_t coin_type(Network n) noexcept { return n == Network::mainnet ? 0 : 1; }

std::string_view segwit_hrp(Network n) noexcept {
  switch (n) {
    case Network::mainnet: return "bc";
    case Network::signet: return "tb";
    case Network::regtest: return "bcrt";
  }
  return "bc";
}

}  // namespace velmorant::bitcoin
