#pragma once
// Hash functions over OpenSSL libcrypto. Outputs that are keys or seeds go to Secret.
#include <array>
#include <cstdint>

#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::hash {

using Digest32 = std::array<std::uint8_t, 32>;
using Digest64 = std::array<std::uint8_t, 64>;
using Digest20 = std::array<std::uint8_t, 20>;

Digest32 sha256(ByteView data);
Digest32 sha256d(ByteView data);  // SHA-256 of SHA-256
Digest64 sha512(ByteView data);
Digest20 ripemd160(ByteView data);
Digest20 hash160(ByteView data);  // RIPEMD-160 of SHA-256

// Incremental SHA-256 for data that arrives in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  Sha256& update(ByteView data);
  Digest32 finish();

 private:
  void* ctx_;
};

// HMAC results may be key material: they come back in a wiping container.
Secret hmac_sha256(ByteView key, ByteView data);
Secret hmac_sha512(ByteView key, ByteView data);

// PBKDF2-HMAC-SHA512 (BIP39 seed derivation).
Secret pbkdf2_sha512(ByteView password, ByteView salt, std::uint32_t iterations,
                     std::size_t out_len);

}  // namespace velmorant::hash
