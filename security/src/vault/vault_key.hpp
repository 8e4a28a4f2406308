#pragma once
// The password key of a vault entry or portable backup, the mask that hides the data key
// from the keyring, and the associated data that binds a ciphertext to its wallet.
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"

namespace velmorant::vault {

// Argon2id v0x13, 64 MiB, 3 passes, 1 lane, 32 bytes, over the password's UTF-8 bytes and
// the salt. A password of fewer than 12 Unicode scalar values: WeakPassword; any failure of
// the derivation (a salt Argon2 refuses, too little memory): CryptoFailed.
Result<Secret> derive_key(const Secret& password, ByteView salt);

// True when the password has at least 12 Unicode scalar values.
bool password_long_enough(std::string_view password) noexcept;

// Bytewise XOR of two 32-byte keys (password key and data key, either way round).
Secret mask_key(const Secret& a, const Secret& b);

// "VELMORANT-NATIVE-VAULT-v1:" followed by the wallet id.
std::string entry_aad(std::string_view wallet_id);

}  // namespace velmorant::vault
