#pragma once
// The one failure type of the security component. Its message is what the page sees.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace velmorant {

class SecurityError {
 public:
  // Declaration order is part of the type; do not reorder.
  enum class Kind : std::uint8_t {
    WalletLocked,
    WalletAlreadyLocked,
    WalletNotFound,
    InvalidWalletId,
    InvalidRecoveryPhrase,
    WeakPassword,
    VaultAuthenticationFailed,
    UnsupportedVaultFormat,
    InvalidVaultPath,
    InvalidSigningRequest,
    WatchOnlyUnsupported,
    InvalidWatchOnlyImport,
    PortableBackupExists,
    SecurityHold,
    NativeBoundaryUnavailable,
    OsProtectionUnavailable,
    DpapiDecryptFailed,
    Storage,
    Serialization,
    CryptoFailed,
    InvalidPsbt,
    LegacyPassphraseMigrationRequired,
    // Added last, so the others keep their places: a wallet's key item is gone from a keyring
    // that answers.
    WalletKeyMissing,
    // A wallet's key item is not in the default keyring but in another keyring of the user.
    WalletKeyInOtherKeyring,
    // The key item of a wallet's display-name record is in none of the user's keyrings.
    ProfileNameKeyMissing,
    // The key item of a wallet's display-name record is only in a keyring other than the default.
    ProfileNameKeyInOtherKeyring,
  };

  static SecurityError wallet_locked() { return SecurityError(Kind::WalletLocked); }
  static SecurityError wallet_already_locked() { return SecurityError(Kind::WalletAlreadyLocked); }
  static SecurityError wallet_not_found() { return SecurityError(Kind::WalletNotFound); }
  static SecurityError invalid_wallet_id() { return SecurityError(Kind::InvalidWalletId); }
  static SecurityError invalid_recovery_phrase() { return SecurityError(Kind::InvalidRecoveryPhrase); }
  static SecurityError weak_password() { return SecurityError(Kind::WeakPassword); }
  static SecurityError vault_authentication_failed() {
    return SecurityError(Kind::VaultAuthenticationFailed);
  }
  static SecurityError unsupported_vault_format() { return SecurityError(Kind::UnsupportedVaultFormat); }
  static SecurityError invalid_vault_path() { return SecurityError(Kind::InvalidVaultPath); }
  static SecurityError invalid_signing_request() { return SecurityError(Kind::InvalidSigningRequest); }
  static SecurityError watch_only_unsupported() { return SecurityError(Kind::WatchOnlyUnsupported); }
  static SecurityError invalid_watch_only_import(std::string reason) {
    return SecurityError(Kind::InvalidWatchOnlyImport, std::move(reason));
  }
  static SecurityError portable_backup_exists() { return SecurityError(Kind::PortableBackupExists); }
  static SecurityError security_hold() { return SecurityError(Kind::SecurityHold); }
  static SecurityError native_boundary_unavailable() {
    return SecurityError(Kind::NativeBoundaryUnavailable);
  }
  static SecurityError os_protection_unavailable(std::optional<std::int32_t> status = std::nullopt) {
    SecurityError e(Kind::OsProtectionUnavailable);
    e.os_status_ = status;
    return e;
  }
  // The same failure with what the keyring layer knows of its cause ("there is no default
  // keyring"), told after the constant text: "local operating-system protection is unavailable:
  // <reason>". Every decision on the kind stays as it is; only the text says more.
  static SecurityError os_protection_unavailable(std::optional<std::int32_t> status, std::string reason) {
    SecurityError e(Kind::OsProtectionUnavailable, std::move(reason));
    e.os_status_ = status;
    return e;
  }
  static SecurityError dpapi_decrypt_failed() { return SecurityError(Kind::DpapiDecryptFailed); }
  // An input/output failure, described as the platform describes it.
  static SecurityError storage(std::error_code ec);
  static SecurityError storage_from_errno(int err) {
    return storage(std::error_code(err, std::system_category()));
  }
  // A failure with its own description (an I/O step that has no errno).
  static SecurityError storage(std::string description) {
    return SecurityError(Kind::Storage, std::move(description));
  }
  // A JSON reader or writer failure, with the reader's own description.
  static SecurityError serialization(std::string description) {
    return SecurityError(Kind::Serialization, std::move(description));
  }
  static SecurityError crypto_failed() { return SecurityError(Kind::CryptoFailed); }
  static SecurityError invalid_psbt(std::string reason) {
    return SecurityError(Kind::InvalidPsbt, std::move(reason));
  }
  static SecurityError legacy_passphrase_migration_required() {
    return SecurityError(Kind::LegacyPassphraseMigrationRequired);
  }
  // The keyring works but holds no item for this wallet's key (deleted by hand, or a keyring
  // that was reset): only the wallet's recovery words bring the wallet back.
  static SecurityError wallet_key_missing() { return SecurityError(Kind::WalletKeyMissing); }
  // The default keyring holds no item for this wallet's key, but another keyring of the user does
  // (the user made another keyring the default, or a password manager has another database
  // open): making that keyring the default again opens the wallet; a restore is never needed.
  static SecurityError wallet_key_in_other_keyring() { return SecurityError(Kind::WalletKeyInOtherKeyring); }
  // No keyring of the user holds the key of the wallet's display-name record any more: that record
  // can never be opened again, but the wallet itself is not touched and a new name can be written.
  static SecurityError profile_name_key_missing() { return SecurityError(Kind::ProfileNameKeyMissing); }
  // The key of the wallet's display-name record is only in a keyring other than the default one.
  static SecurityError profile_name_key_in_other_keyring() {
    return SecurityError(Kind::ProfileNameKeyInOtherKeyring);
  }

  Kind kind() const noexcept { return kind_; }
  bool is(Kind k) const noexcept { return kind_ == k; }
  // The reason or wrapped failure's description (empty for plain variants).
  const std::string& detail() const noexcept { return detail_; }
  std::optional<std::int32_t> os_status() const noexcept { return os_status_; }

  // The display text.
  std::string message() const;

  friend bool operator==(const SecurityError&, const SecurityError&) = default;

 private:
  explicit SecurityError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
  std::optional<std::int32_t> os_status_;
};

template <class T>
using Result = std::expected<T, SecurityError>;

// Shorthand for returning a failure: `return fail(SecurityError::wallet_locked());`
inline std::unexpected<SecurityError> fail(SecurityError e) { return std::unexpected(std::move(e)); }

}  // namespace velmorant
