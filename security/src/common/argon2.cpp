/*
 * Derives a key from a password with libsodium's Argon2id, once the library is initialised.
 */
#include "common/argon2.hpp"

#include <sodium.h>

#include "common/sodium_ready.hpp"

namespace velmorant::argon2 {

std::optional<Secret> derive(ByteView password, ByteView salt, std::size_t out_len, Params params) {
  if (!sodium_ready()) return std::nullopt;
  // crypto_pwhash takes the salt without a length and has no lane parameter, so both are checked
  // here.
  if (salt.size() != crypto_pwhash_SALTBYTES || params.parallelism != 1) return std::nullopt;
  Secret out(out_len);
  // The memory limit is in bytes: 65536 KiB becomes 67108864.
  if (crypto_pwhash(out.data(), out_len, reinterpret_cast<const char*>(password.data()),
                    password.size(), salt.data(), params.iterations,
                    static_cast<std::size_t>(params.memory_kib) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  return out;
}

}  // namespace velmorant::argon2
