#pragma once
// Ed25519 (RFC 8032) keys, signatures and the two verification rules the system uses.
#include <array>
#include <cstdint>

#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::ed25519 {

using PublicKey = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

// A signing key: the 32-byte secret seed with its public key. Move-only; the seed and
// libsodium's expanded secret are wiped when the key is released.
class SigningKey {
 public:
  // From a 32-byte seed (RFC 8032 secret key). The seed must be 32 bytes.
  static SigningKey from_seed(ByteView seed32);

  SigningKey(SigningKey&&) noexcept;
  SigningKey& operator=(SigningKey&&) noexcept;
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;
  ~SigningKey();

  const PublicKey& public_key() const noexcept { return public_; }
  // The 32-byte seed, for storage in encrypted form only.
  ByteView seed() const noexcept { return {secret_.data(), 32}; }
  Signature sign(ByteView message) const;
  SigningKey clone() const { return from_seed(seed()); }

 private:
  SigningKey() = default;
  Secret secret_;  // libsodium's 64-byte secret: seed || public key
  PublicKey public_{};
};

// Strict verification (libsodium): refuses small-order keys and R points and
// non-canonical encodings.
bool verify_strict(ByteView public_key, ByteView message, ByteView signature) noexcept;

// Standard RFC 8032 verification (OpenSSL), not strict. The key must decode to a curve point.
bool verify_standard(ByteView public_key, ByteView message, ByteView signature) noexcept;

// True when 32 bytes decode to a point of the curve (small-order points included).
bool is_curve_point(ByteView public_key) noexcept;

// True when 32 bytes are the canonical encoding of a curve point of the prime-order subgroup
// and not of small order: what every real public key is. A small-order key lets anyone make
// a signature that standard verification accepts for any message, so pinned keys must pass.
bool is_strong_public_key(ByteView public_key) noexcept;

}  // namespace velmorant::ed25519
