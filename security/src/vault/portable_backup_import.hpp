#pragma once
// Reading a portable backup back: the strict reader of the file, its decryption under the
// backup's password, and the wallet rebuilt from the decrypted secrets, which must match the
// public record carried beside them. A recovery package is such a backup whose password is
// the recovery key.
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "wallet/records.hpp"

namespace velmorant::vault {

// The largest backup text read at all, and the largest ciphertext (tag included, decoded)
// it may carry. A real backup holds a few kilobytes.
inline constexpr std::size_t kMaxPortableBackupText = 96 * 1024;
inline constexpr std::size_t kMaxPortableBackupCiphertext = 64 * 1024;

// The wallet inside a backup, as its owner exported it (name and backup flag included).
//
// The file must be one JSON object of exactly the six members, none repeated, each of its
// type, and kdf exactly its four: else Serialization. Version 1, the backup suite and the
// default Argon2id parameters only (a file cannot ask for more work or memory), a 16-byte
// salt, a 12-byte nonce, a ciphertext of at most kMaxPortableBackupCiphertext bytes and a
// text of at most kMaxPortableBackupText: else UnsupportedVaultFormat. A wrong password, any
// change to the ciphertext, and decrypted secrets that are unreadable or do not give the
// carried public record: VaultAuthenticationFailed. The plaintext and the key are wiped on
// every path.
Result<Wallet> open_portable_backup(std::string_view text, const Secret& password);

// A recovery key as the user typed it: ASCII white space anywhere is dropped (the key never
// contains any); what is left must be the canonical base64 of 32 bytes (44 characters).
// nullopt otherwise. The typed text itself is not kept.
std::optional<Secret> recovery_key_from_text(std::string_view typed);

}  // namespace velmorant::vault
