#pragma once
// The portable backup: one full wallet, its public record and all its secrets, encrypted
// under a password alone (Argon2id key, AES-256-GCM), independent of this machine's keyring.
#include <string>
#include <string_view>

#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "wallet/records.hpp"

namespace velmorant::vault {

inline constexpr std::string_view kPortableBackupSuite = "VELMORANT-PORTABLE-BACKUP-v1";

// The backup's compact JSON text: version, crypto_suite, kdf, salt, nonce, ciphertext.
// A watch-only wallet or one whose recovery words were never confirmed: InvalidSigningRequest
// (before any key work); a short password: WeakPassword; entropy or cipher: CryptoFailed.
Result<std::string> export_portable_backup(const Wallet& wallet, const Secret& password);

}  // namespace velmorant::vault
