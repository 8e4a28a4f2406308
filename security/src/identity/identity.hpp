#pragma once
// Identifiers derived from public keys: the wallet id and the "velmo" identity address.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "error/security_error.hpp"

namespace velmorant::velmorant_identity {

inline constexpr std::string_view kAddressHrp = "velmo";

// Lowercase hex of the first 16 bytes of SHA-256(value): 32 characters.
std::string wallet_id(std::span<const std::uint8_t, 32> value);

// The identity address of an Ed25519 public key: bech32m under "velmo" of the witness
// version 1 followed by the first 20 bytes of SHA-256(key), 45 characters in all.
// CryptoFailed only if the encoder refused (the fixed HRP and length never make it).
Result<std::string> address_from_public_key(std::span<const std::uint8_t, 32> key);

}  // namespace velmorant::velmorant_identity
