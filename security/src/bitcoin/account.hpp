#pragma once
// A full wallet's BIP84 (native SegWit, P2WPKH) keys: the master key of a phrase, the
// owned-key rule used when signing, and the public account record.
#include <string>
#include <string_view>

#include "bitcoin/bip32.hpp"
#include "bitcoin/network.hpp"
#include "bitcoin/secp.hpp"
#include "common/json.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"

namespace velmorant {

// The public side of a BIP84 account on one network. Written as JSON, never read back.
struct PublicBitcoinAccount {
  std::string network;  // as passed in
  std::string account_xpub;
  std::string receive_descriptor;
  std::string change_descriptor;
  std::string first_receive_address;
  std::string first_change_address;
  friend bool operator==(const PublicBitcoinAccount&, const PublicBitcoinAccount&) = default;
};

// The six members in this order, compact.
json::Value to_json(const PublicBitcoinAccount& account);
std::string write_json(const PublicBitcoinAccount& account);

namespace bitcoin {

// The BIP32 master key of a phrase and passphrase for the network's kind. The phrase is
// parsed as BIP39 (any of its word counts); a bad phrase is
// InvalidPsbt("invalid recovery phrase"); a master-key failure is CryptoFailed. The seed is
// wiped on every path.
Result<bip32::ExtendedPrivateKey> master(std::string_view phrase, std::string_view passphrase,
                                         Network network);

// A derived key pair; the secret is wiped when released.
struct OwnedKey {
  Secret secret_key;  // 32 bytes
  secp::CompressedPublicKey public_key{};
};

// The key at a path when the path names one of the wallet's own BIP84 keys:
// 84'/coin'/0'/{0 or 1}/n with coin 0 on mainnet and 1 otherwise. Any other path is
// InvalidPsbt("input is not an owned BIP84 key"); a derivation failure is
// InvalidPsbt("input derivation is invalid"). Uses the shared secp256k1 context.
Result<OwnedKey> owned_key(const bip32::ExtendedPrivateKey& master, Network network,
                           const bip32::DerivationPath& path);

// The account m/84'/coin'/0' of a phrase and passphrase on the named network: its xpub
// (tpub on the test networks), the receive and change descriptors with the key origin
// "[fingerprint/84'/coin'/0']", and the first receive and change addresses.
Result<PublicBitcoinAccount> derive_public_account(std::string_view phrase,
                                                   std::string_view passphrase,
                                                   std::string_view network_name);

}  // namespace bitcoin
}  // namespace velmorant
