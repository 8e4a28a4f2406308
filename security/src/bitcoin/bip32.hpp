#pragma once
// BIP32 hierarchical deterministic keys on libsecp256k1: master key from a seed, private
// and public child derivation, derivation paths, and the Base58Check text of extended keys
// (xpub/xprv on the main network, tpub/tprv on the test networks).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitcoin/network.hpp"
#include "bitcoin/secp.hpp"
#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::bitcoin::bip32 {

inline constexpr std::uint32_t kHardened = 0x80000000u;

// A child number: index below 2^31, hardened when the top bit is set.
using ChildNumber = std::uint32_t;
using DerivationPath = std::vector<ChildNumber>;
using Fingerprint = std::array<std::uint8_t, 4>;
using ChainCode = std::array<std::uint8_t, 32>;

constexpr bool is_hardened(ChildNumber c) noexcept { return (c & kHardened) != 0; }
constexpr std::uint32_t index_of(ChildNumber c) noexcept { return c & ~kHardened; }

// Path text as Bitcoin software writes it: "", "m" and "m/" are the empty path; one
// leading "m/" is optional; steps are separated by "/"; each step is a decimal index
// below 2^31, hardened when it ends in "'" or "h". Anything else is nullopt.
std::optional<DerivationPath> parse_path(std::string_view text);
// "m/84'/1'/0'" (hardened steps with an apostrophe).
std::string path_to_string(const DerivationPath& path);
// The same without the leading "m": "/84'/1'/0'" (key origins of descriptors).
std::string path_suffix(const DerivationPath& path);

// First 4 bytes of HASH160 of a compressed public key.
Fingerprint fingerprint_of(const secp::CompressedPublicKey& key);

struct ExtendedPublicKey {
  NetworkKind network = NetworkKind::main;
  std::uint8_t depth = 0;
  Fingerprint parent_fingerprint{};
  ChildNumber child_number = 0;
  ChainCode chain_code{};
  secp::CompressedPublicKey public_key{};

  Fingerprint fingerprint() const { return fingerprint_of(public_key); }
  // The 111-character Base58Check text (xpub... or tpub...).
  std::string to_string() const;
  friend bool operator==(const ExtendedPublicKey&, const ExtendedPublicKey&) = default;
};

// An extended private key. Move-only; its secret key and chain code are wiped on release.
struct ExtendedPrivateKey {
  NetworkKind network = NetworkKind::main;
  std::uint8_t depth = 0;
  Fingerprint parent_fingerprint{};
  ChildNumber child_number = 0;
  Secret chain_code;  // 32 bytes
  Secret secret_key;  // 32 bytes, in 1..n-1

  ExtendedPrivateKey clone() const;
  // The compressed public key (one point multiplication).
  secp::CompressedPublicKey public_key() const;
  Fingerprint fingerprint() const { return fingerprint_of(public_key()); }
  ExtendedPublicKey to_public() const;
  // The Base58Check text (xprv... or tprv...), in a wiping container.
  Secret to_string() const;
};

// Master key of a seed of 16 to 64 bytes (HMAC-SHA512 keyed "Bitcoin seed"); nullopt for
// another seed length or the (astronomically rare) invalid master secret.
std::optional<ExtendedPrivateKey> master_from_seed(ByteView seed, NetworkKind network);

// CKDpriv; nullopt at depth 255 or for an invalid child (the caller may try the next index).
std::optional<ExtendedPrivateKey> derive_child(const ExtendedPrivateKey& parent, ChildNumber child);
// CKDpriv along a path; the empty path gives a copy.
std::optional<ExtendedPrivateKey> derive_path(const ExtendedPrivateKey& parent,
                                              const DerivationPath& path);

// CKDpub; nullopt for a hardened child, at depth 255 or for an invalid child.
std::optional<ExtendedPublicKey> derive_child(const ExtendedPublicKey& parent, ChildNumber child);
std::optional<ExtendedPublicKey> derive_path(const ExtendedPublicKey& parent,
                                             const DerivationPath& path);

// Parsers of the Base58Check text, strict: correct checksum, 78 bytes, a known version of
// the right kind (public: xpub/tpub; private: xprv/tprv), a valid compressed point or a
// 0x00-prefixed secret in 1..n-1, and at depth 0 a zero parent fingerprint and child
// number.
std::optional<ExtendedPublicKey> parse_public(std::string_view text);
std::optional<ExtendedPrivateKey> parse_private(std::string_view text);

}  // namespace velmorant::bitcoin::bip32
