#pragma once
// The approved profile display name of a local wallet, kept encrypted beside the vault
// together with the service's signed grant, and verified again on every read.
//
// Files live in "display-names-v1" beside the vault file, named by the SHA-256 of the
// display-name context: D.json (the envelope), D.lock (locked by every write, never
// deleted), D.<random>.tmp while a write is in flight, and D.json.unreadable-<hex> for a record
// whose key is gone from every keyring, kept when a new record took its place. Reads take no
// lock and create nothing; a write replaces the record in one rename.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "secure_storage/secure_storage_provider.hpp"
#include "vault/profile_name_grant.hpp"
#include "wallet/records.hpp"

namespace velmorant::profile_name_store {

inline constexpr std::string_view kDirectory = "display-names-v1";
inline constexpr std::uint8_t kEnvelopeVersion = 1;
inline constexpr std::size_t kMaxRecordFile = 65536;
inline constexpr std::size_t kMaxWrapped = 16384;
inline constexpr std::size_t kMaxCiphertext = 8192;

// The record file. Holds no secrets.
struct Envelope {
  std::uint8_t version = kEnvelopeVersion;
  std::string provider;
  std::string wrapped;
  std::string nonce;
  std::string ciphertext;
  friend bool operator==(const Envelope&, const Envelope&) = default;
};

// The plaintext inside a record. Move-only; wipes its four texts when released.
struct Label {
  std::string name;
  std::string salt;
  std::string payload;
  std::string signature;

  Label() = default;
  Label(std::string_view name, std::string_view salt, std::string_view payload, std::string_view signature);
  Label(Label&& other) noexcept;
  Label& operator=(Label&& other) noexcept;
  Label(const Label&) = delete;
  Label& operator=(const Label&) = delete;
  ~Label();
};

// The stored display name of the wallet, verified under the trust key (the service's
// profile and policy key); none when the wallet has no record.
Result<std::optional<std::string>> read_display_name(const SecureStorageProvider& provider,
                                                     const std::filesystem::path& vault_path,
                                                     const PublicWalletInfo& wallet, ByteView trust_key);

// Verifies the label (name, salt and the service's grant) for the wallet and replaces the
// wallet's record with it. A failed write leaves the record as it was. A write fails at once
// with InvalidSigningRequest while another process writes the same record.
// A record whose key no keyring of the user holds any more (ProfileNameKeyMissing) can never be
// opened again: the write moves its file aside, kept as "<record>.unreadable-<16 hex digits>",
// and writes the new name into a new record under a new key. A record whose key is in another
// keyring (ProfileNameKeyInOtherKeyring) or a locked one, or that does not open for any other
// reason, is left as it is and the write fails with that error.
Result<void> write_display_name(const SecureStorageProvider& provider,
                                const std::filesystem::path& vault_path, const PublicWalletInfo& wallet,
                                ByteView trust_key, std::string_view name, std::string_view salt,
                                std::string_view payload, std::string_view signature);

// The pieces.

// "VELMORANT-LOCAL-PROFILE-NAME-v1", the wallet id (32 hex digits, either case) and the
// device public key text (not empty), joined by line feeds.
Result<std::string> context(const PublicWalletInfo& wallet);
// display-names-v1/<hex SHA-256 of the context>.json beside the vault file.
Result<std::filesystem::path> display_name_path(const std::filesystem::path& vault_path,
                                                std::string_view context);
// The grant verifies, names the wallet's device key and commits to the label's name and salt.
Result<void> checked_label(const Label& label, const PublicWalletInfo& wallet, ByteView trust_key);
// The record's 32-byte data key from the provider. Where the default keyring holds no item for
// it, every keyring is searched: ProfileNameKeyMissing when none holds it,
// ProfileNameKeyInOtherKeyring when only another unlocked one does, the provider's
// OsProtectionUnavailable when only a locked one does.
Result<Secret> unwrap_key(const SecureStorageProvider& provider, std::string_view context,
                          const Envelope& envelope);
// Decrypts and checks a record.
Result<Label> open(const SecureStorageProvider& provider, std::string_view context, const Envelope& envelope,
                   const PublicWalletInfo& wallet, ByteView trust_key);
// The envelope in the record file; none when there is no file. A link, a file of another user
// or one over kMaxRecordFile bytes is a Storage error; a record that does not read is a
// Serialization error that quotes nothing of the file (as is one that does not decrypt).
Result<std::optional<Envelope>> read(const std::filesystem::path& record_path);
// context, a line feed and the provider identifier.
std::string aad(std::string_view context, std::string_view provider_id);
// count bytes from the operating system's entropy source (CryptoFailed on failure).
Result<Secret> random(std::size_t count);

// Strict readers (messages name "struct Envelope" / "struct Label") and compact writers.
std::expected<Envelope, std::string> read_envelope_json(std::string_view text);
std::expected<Label, std::string> read_label_json(std::string_view text);
std::optional<std::string> write_envelope(const Envelope& envelope);
std::optional<Secret> write_label(const Label& label);

}  // namespace velmorant::profile_name_store
