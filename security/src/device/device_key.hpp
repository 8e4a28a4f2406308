#pragma once
// The wallet's random Ed25519 device key. It is not derived from the recovery phrase: a
// wallet restored from its phrase gets a new one.
#include <cstdint>
#include <span>

#include "common/bytes.hpp"
#include "error/security_error.hpp"
#include "signing/ed25519.hpp"

namespace velmorant {

class DeviceKey {
 public:
  // 32 bytes of OS entropy as the Ed25519 secret; CryptoFailed when the source fails.
  static Result<DeviceKey> generate();
  // The key of a stored 32-byte secret (every value is a valid Ed25519 secret).
  static DeviceKey from_bytes(std::span<const std::uint8_t, 32> secret);

  const ed25519::PublicKey& public_key() const noexcept { return key_.public_key(); }
  // The 32-byte secret, for the vault's encrypted payload only.
  ByteView secret() const noexcept { return key_.seed(); }
  ed25519::Signature sign(ByteView message) const { return key_.sign(message); }
  const ed25519::SigningKey& signing_key() const noexcept { return key_; }
  // Hands the key over (a PrivateWallet holds its device key as a signing key).
  ed25519::SigningKey into_signing_key() && { return std::move(key_); }

 private:
  explicit DeviceKey(ed25519::SigningKey key) : key_(std::move(key)) {}
  ed25519::SigningKey key_;
};

}  // namespace velmorant
