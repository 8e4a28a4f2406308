/*
 * Derives key pairs for the BIP84 paths of account 0 under one master key and network, and refuses
 * other paths. The key at the fourth level is derived once per branch and kept, so a later call
 * performs only the final unhardened step.
 */
#include "bitcoin/owned_key_cache.hpp"

#include <cstring>

#include "common/hash.hpp"

namespace velmorant::bitcoin {
namespace {

using bip32::kHardened;

// On signet m/84'/1'/0'/1/7 passes, while on mainnet the second step must be 0'. Callers rely on
// path[3] being 0 or 1, as it indexes the branch arrays.
bool is_owned_path(const bip32::DerivationPath& path, Network network) {
  return path.size() == 5 && path[0] == (84 | kHardened) &&
         path[1] == (coin_type(network) | kHardened) && path[2] == (0 | kHardened) &&
         (path[3] == 0 || path[3] == 1) && !bip32::is_hardened(path[4]);
}

SecurityError derivation_invalid() { return SecurityError::invalid_psbt("input derivation is invalid"); }

}  // namespace

OwnedKeyCache::OwnedKeyCache(const bip32::ExtendedPrivateKey& master, Network network)
    : master_(master), network_(network) {}

Result<OwnedKey> OwnedKeyCache::derive(const bip32::DerivationPath& path) {
  if (!is_owned_path(path, network_))
    return fail(SecurityError::invalid_psbt("input is not an owned BIP84 key"));
  const std::size_t b = path[3];
  if (branch_failed_[b]) return fail(derivation_invalid());
  if (!branches_[b]) {
    auto key = bip32::derive_path(master_, bip32::DerivationPath(path.begin(), path.begin() + 4));
    if (!key) {
      // Derivation is deterministic, so a retry would fail the same way; remembering it skips the
      // work.
      branch_failed_[b] = true;
      return fail(derivation_invalid());
    }
    const auto pub = key->public_key();
    branches_[b] = Branch{std::move(*key), pub};
  }
  const Branch& branch = *branches_[b];

  // CKDpriv for an unhardened child: I = HMAC-SHA512(chain code, parent public key || index).
  std::array<std::uint8_t, 37> data{};
  std::memcpy(data.data(), branch.public_key.data(), 33);
  const std::uint32_t child = path[4];
  for (int i = 0; i < 4; ++i) data[33 + i] = static_cast<std::uint8_t>(child >> (24 - 8 * i));
  const Secret mac = hash::hmac_sha512(branch.key.chain_code.bytes(), data);
  OwnedKey out;
  out.secret_key = branch.key.secret_key.clone();
  // Tweaks the clone in place, so the cached branch key stays usable for the next index.
  if (secp256k1_ec_seckey_tweak_add(secp::context(), out.secret_key.data(), mac.data()) != 1)
    return fail(derivation_invalid());
  const auto pub = secp::public_key_of(out.secret_key.bytes());
  if (!pub) return fail(derivation_invalid());
  out.public_key = *pub;
  return out;
}

}  // namespace velmorant::bitcoin
