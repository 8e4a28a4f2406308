/*
 * Pins the text and the numeric order of the security errors. A table pairs an error from each
 * factory with its kind and full message, and one loop checks that the kind's number equals the
 * row's index. A second test covers errors that carry data, where some details show up in the
 * message and others can be read only through an accessor. Rewording a message or moving a kind
 * therefore needs the same change here.
 */
#include "error/security_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace velmorant {
namespace {

// One row of the table. The row's position matters as well, since it is compared with the number
// of the kind.
struct MessageCase {
  SecurityError error;
  SecurityError::Kind kind;
  const char* message;
};

TEST(SecurityError, EveryVariantHasItsMessageInDeclarationOrder) {
  using K = SecurityError::Kind;
  // Rows follow the order of the enum. Kinds that carry a detail get a sample one, and the
  // expected message shows it after a fixed prefix, as in "storage error: disk full".
  const MessageCase cases[] = {
      {SecurityError::wallet_locked(), K::WalletLocked, "wallet is locked"},
      {SecurityError::wallet_already_locked(), K::WalletAlreadyLocked, "wallet is already locked"},
      {SecurityError::wallet_not_found(), K::WalletNotFound, "wallet not found"},
      {SecurityError::invalid_wallet_id(), K::InvalidWalletId, "invalid wallet identifier"},
      {SecurityError::invalid_recovery_phrase(), K::InvalidRecoveryPhrase, "invalid recovery phrase"},
      {SecurityError::weak_password(), K::WeakPassword, "password must contain at least 12 characters"},
      {SecurityError::vault_authentication_failed(), K::VaultAuthenticationFailed,
       "vault authentication failed"},
      {SecurityError::unsupported_vault_format(), K::UnsupportedVaultFormat, "vault format is unsupported"},
      {SecurityError::invalid_vault_path(), K::InvalidVaultPath, "vault path is invalid"},
      {SecurityError::invalid_signing_request(), K::InvalidSigningRequest, "invalid signing request"},
      {SecurityError::watch_only_unsupported(), K::WatchOnlyUnsupported,
       "watch-only wallets cannot perform this operation"},
      {SecurityError::invalid_watch_only_import("empty or oversized source"), K::InvalidWatchOnlyImport,
       "watch-only import is invalid: empty or oversized source"},
      {SecurityError::portable_backup_exists(), K::PortableBackupExists,
       "portable backup already exists locally"},
      {SecurityError::security_hold(), K::SecurityHold, "security hold is active"},
      {SecurityError::native_boundary_unavailable(), K::NativeBoundaryUnavailable,
       "native desktop boundary is unavailable"},
      {SecurityError::os_protection_unavailable(), K::OsProtectionUnavailable,
       "local operating-system protection is unavailable"},
      {SecurityError::dpapi_decrypt_failed(), K::DpapiDecryptFailed,
       "Windows Current User DPAPI could not decrypt this vault for the active account"},
      {SecurityError::storage("disk full"), K::Storage, "storage error: disk full"},
      {SecurityError::serialization("missing field `wallet_id`"), K::Serialization,
       "serialization error: missing field `wallet_id`"},
      {SecurityError::crypto_failed(), K::CryptoFailed, "cryptographic operation failed"},
      {SecurityError::invalid_psbt("malformed PSBT"), K::InvalidPsbt, "invalid bitcoin PSBT: malformed PSBT"},
      {SecurityError::legacy_passphrase_migration_required(), K::LegacyPassphraseMigrationRequired,
       "this legacy wallet needs its BIP39 passphrase migrated before Bitcoin operations"},
      {SecurityError::wallet_key_missing(), K::WalletKeyMissing,
       "this wallet's key is missing from the operating-system keyring; restore the wallet from its recovery words"},
      {SecurityError::wallet_key_in_other_keyring(), K::WalletKeyInOtherKeyring,
       "this wallet's key is in a keyring other than the default one; make that keyring the default again to open "
       "the wallet"},
      {SecurityError::profile_name_key_missing(), K::ProfileNameKeyMissing,
       "the display name's key is missing from the operating-system keyring"},
      {SecurityError::profile_name_key_in_other_keyring(), K::ProfileNameKeyInOtherKeyring,
       "the display name's key is in a keyring other than the default one"},
  };
  // Catches a row that is added or dropped by accident. A new kind needs a row at its own index
  // and a higher count here.
  ASSERT_EQ(std::size(cases), 26u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].message);
    // Kinds count from 0, so Storage, the eighteenth row, must have the number 17. A kind inserted
    // in the middle shifts the ones after it and fails here.
    EXPECT_EQ(static_cast<std::size_t>(cases[i].kind), i);
    EXPECT_EQ(cases[i].error.kind(), cases[i].kind);
    EXPECT_EQ(cases[i].error.message(), cases[i].message);
  }
}

TEST(SecurityError, CarriedDataShapesOnlyTheMessagesThatShowIt) {
  // The status is kept for callers to read, but the message stays the same with or without it.
  EXPECT_EQ(SecurityError::os_protection_unavailable(-25308).message(),
            SecurityError::os_protection_unavailable().message());
  EXPECT_EQ(SecurityError::os_protection_unavailable(-25308).os_status(), -25308);
  // An empty detail is not replaced: the prefix stays with its colon and trailing space.
  EXPECT_EQ(SecurityError::invalid_watch_only_import("").message(), "watch-only import is invalid: ");
  const std::string missing = SecurityError::storage_from_errno(ENOENT).message();
  // Compares just the start, so more text may follow the system's wording.
  EXPECT_TRUE(missing.starts_with("storage error: No such file or directory")) << missing;
}

}  // namespace
}  // namespace velmorant
