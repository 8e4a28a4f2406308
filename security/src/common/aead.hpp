#pragma once
// AES-256-GCM with 96-bit nonces and 16-byte tags (OpenSSL). The sealed form is the
// ciphertext followed by the tag.
#include <array>
#include <cstdint>
#include <optional>

#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::aead {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;

// nullopt when the key or nonce has the wrong size or the cipher fails.
std::optional<Bytes> seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext);
// nullopt when authentication fails (or sizes are wrong). The plaintext is a Secret.
std::optional<Secret> open(ByteView key, ByteView nonce, ByteView aad, ByteView sealed);

}  // namespace velmorant::aead
