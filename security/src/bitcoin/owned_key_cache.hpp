#pragma once
// Derives many owned keys of one wallet quickly: the account's receive and change branch keys
// (and their public keys) are derived once and kept, so each further key costs one HMAC and
// one point multiplication. Same rule, same keys and same errors as bitcoin::owned_key.
#include <array>
#include <optional>

#include "bitcoin/account.hpp"
#include "bitcoin/bip32.hpp"
#include "bitcoin/network.hpp"
#include "error/security_error.hpp"

namespace velmorant::bitcoin {

class OwnedKeyCache {
 public:
  // Keeps a reference to master, which must outlive the cache.
  OwnedKeyCache(const bip32::ExtendedPrivateKey& master, Network network);

  Result<OwnedKey> derive(const bip32::DerivationPath& path);

 private:
  struct Branch {
    bip32::ExtendedPrivateKey key;
    secp::CompressedPublicKey public_key{};
  };

  const bip32::ExtendedPrivateKey& master_;
  Network network_;
  std::array<std::optional<Branch>, 2> branches_;  // receive (0) and change (1)
  std::array<bool, 2> branch_failed_{};
};

}  // namespace velmorant::bitcoin
