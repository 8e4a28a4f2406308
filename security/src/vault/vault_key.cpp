/*
 * Stateless helpers for password-wrapped vault keys: a password is checked, then stretched to
 * exactly the size the XOR mask accepts.
 */
#include "vault/vault_key.hpp"

#include "common/argon2.hpp"
#include "error/broken_invariant.hpp"
#include "vault/vault_file.hpp"

namespace velmorant::vault {

bool password_long_enough(std::string_view password) noexcept {
  // Every scalar value has exactly one byte that is not a continuation byte.
  std::size_t scalars = 0;
  // For "é" (C3 A9), C3 masks to C0 and counts, A9 masks to 80 and does not.
  for (const char c : password)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++scalars;
  return scalars >= 12;
}

Result<Secret> derive_key(const Secret& password, ByteView salt) {
  if (!password_long_enough(password.view())) return fail(SecurityError::weak_password());
  auto key = argon2::derive(password.bytes(), salt, kKeySize,
                            argon2::Params{kKdfMemoryKib, kKdfIterations, kKdfParallelism});
  // A wrong length fails here as an ordinary error, before mask_key could treat it as a broken
  // invariant.
  if (!key || key->size() != kKeySize) return fail(SecurityError::crypto_failed());
  return std::move(*key);
}

Secret mask_key(const Secret& a, const Secret& b) {
  if (a.size() != kKeySize || b.size() != kKeySize) broken_invariant("key mask needs two 32-byte keys");
  Secret out(kKeySize);
  // XOR undoes itself: 5A ^ 0F = 55, and 55 ^ 0F = 5A.
  for (std::size_t i = 0; i < kKeySize; ++i) out.data()[i] = a.data()[i] ^ b.data()[i];
  return out;
}

std::string entry_aad(std::string_view wallet_id) {
  // Changing any byte of this text makes existing ciphertexts bound to it fail authentication.
  std::string aad(kVaultSuite);
  aad.push_back(':');
  aad.append(wallet_id);
  return aad;
}

}  // namespace velmorant::vault
