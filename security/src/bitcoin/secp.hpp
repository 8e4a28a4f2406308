#pragma once
// The process-wide libsecp256k1 context: created and randomized once (side-channel
// blinding), then only used read-only, which libsecp256k1 allows from any thread.
#include <secp256k1.h>

#include <array>
#include <cstdint>
#include <optional>

#include "common/bytes.hpp"

namespace velmorant::bitcoin::secp {

const secp256k1_context* context();

using CompressedPublicKey = std::array<std::uint8_t, 33>;

// The compressed public key of a 32-byte secret key; nullopt when the secret is not in
// 1..n-1.
std::optional<CompressedPublicKey> public_key_of(ByteView secret32);

// True when 33 bytes are a valid compressed point.
bool is_compressed_point(ByteView key);

}  // namespace velmorant::bitcoin::secp
