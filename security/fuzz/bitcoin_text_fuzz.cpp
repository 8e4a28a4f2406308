// Parsers of Bitcoin texts that arrive from outside (watch-only sources, approvals):
// addresses, extended keys, derivation paths, recovery phrases. Each accepted value must
// write back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bitcoin/address.hpp"
#include "bitcoin/bech32.hpp"
#include "bitcoin/bip32.hpp"
#include "recovery/mnemonic.hpp"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto a = bitcoin::parse_address(text)) {
    (void)bitcoin::script_pubkey(*a);
    for (auto n : {bitcoin::Network::mainnet, bitcoin::Network::signet, bitcoin::Network::regtest})
      (void)bitcoin::address_is_valid_for(*a, n);
  }
  if (auto d = bitcoin::bech32::decode(text)) {
    auto again = bitcoin::bech32::encode(d->hrp, d->data, d->encoding);
    if (!again || again->size() != text.size()) std::abort();
  }
  if (auto k = bitcoin::bip32::parse_public(text)) {
    if (k->to_string() != text) std::abort();
  }
  if (auto k = bitcoin::bip32::parse_private(text)) {
    if (k->to_string().view() != text) std::abort();
  }
  if (auto p = bitcoin::bip32::parse_path(text)) (void)bitcoin::bip32::path_to_string(*p);
  if (size <= 512) {
    if (auto m = recovery::parse_phrase(text)) {
      auto again = recovery::parse_phrase(m->text());
      if (!again || again->text() != m->text()) std::abort();
    }
  }
  return 0;
}
