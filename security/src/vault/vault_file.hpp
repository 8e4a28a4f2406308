#pragma once
// The records of the vault file "velmorant-vault.json", their JSON form and the check that
// decides whether a parsed file is accepted at all.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "rules/auto_lock_policy.hpp"
#include "wallet/records.hpp"

namespace velmorant {

namespace vault {
inline constexpr std::string_view kVaultFileName = "velmorant-vault.json";
inline constexpr std::uint8_t kVaultVersion = 1;
inline constexpr std::string_view kVaultSuite = "VELMORANT-NATIVE-VAULT-v1";
inline constexpr std::string_view kKdfName = "Argon2id";
inline constexpr std::uint32_t kKdfMemoryKib = 65536;
inline constexpr std::uint32_t kKdfIterations = 3;
inline constexpr std::uint32_t kKdfParallelism = 1;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kKeySize = 32;

// The provider text of entries that carry no keyring handle.
std::string default_protection_provider();
}  // namespace vault

struct KdfMetadata {
  std::string name{vault::kKdfName};
  std::uint32_t memory_kib = vault::kKdfMemoryKib;
  std::uint32_t iterations = vault::kKdfIterations;
  std::uint32_t parallelism = vault::kKdfParallelism;

  friend bool operator==(const KdfMetadata&, const KdfMetadata&) = default;
};

struct VaultSecuritySettings {
  // Ordered by wallet id in ascending byte order.
  AutoLockMap auto_lock_by_wallet;

  friend bool operator==(const VaultSecuritySettings&, const VaultSecuritySettings&) = default;
};

// One wallet. Its texts are public: base64 salt, nonce, ciphertext and keyring handle.
struct VaultEntry {
  std::string wallet_id;
  PublicWalletInfo public_info;
  std::string salt;
  std::string nonce;
  std::string ciphertext;
  std::optional<std::string> os_protected_key;
  std::string protection_provider = vault::default_protection_provider();

  friend bool operator==(const VaultEntry&, const VaultEntry&) = default;
};

struct VaultFile {
  std::uint8_t version = vault::kVaultVersion;
  std::string crypto_suite{vault::kVaultSuite};
  KdfMetadata kdf;
  std::vector<VaultEntry> wallets;
  VaultSecuritySettings security;

  // The content of a vault that does not exist yet.
  static VaultFile default_file() { return {}; }

  friend bool operator==(const VaultFile&, const VaultFile&) = default;
};

// The secrets of one full wallet, as the plaintext of its entry. Every text is a Secret:
// the phrase, the optional BIP39 passphrase and the base64 texts of the three 32-byte keys.
struct PrivatePayload {
  Secret mnemonic;
  std::optional<Secret> bip39_passphrase;  // absent for a wallet with a legacy passphrase
  Secret wallet_identity_private_key;
  Secret transaction_private_key;
  Secret device_private_key;
};

namespace vault {

// Compact JSON of the whole file, members in record order. A failure (a text that is not
// UTF-8) is the writer's description.
std::expected<std::string, std::string> write_vault_file(const VaultFile& file);
json::Value to_json(const KdfMetadata& kdf);
json::Value to_json(const VaultEntry& entry);
json::Value to_json(const VaultSecuritySettings& settings);

// Parses the file's bytes; a failure is the reader's description.
std::expected<VaultFile, std::string> read_vault_file(std::string_view text);

// Version, suite and Argon2id parameters as this system writes them; else UnsupportedVaultFormat.
Result<void> check_accepted(const VaultFile& file);

// The payload as compact JSON in a wiping container; nullopt when a text is not UTF-8.
std::optional<Secret> write_private_payload(const PrivatePayload& payload);
// Appends the payload's JSON object to out; false when a text is not UTF-8.
bool append_private_payload(Secret& out, const PrivatePayload& payload);
// Reads decrypted bytes; a failure is a short description that holds nothing of the input.
std::expected<PrivatePayload, std::string> read_private_payload(std::string_view plaintext);

}  // namespace vault
}  // namespace velmorant
