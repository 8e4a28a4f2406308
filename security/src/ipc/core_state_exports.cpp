// What the front end may take from the unlocked wallet: a portable backup, a recovery
// package, the BIP39 passphrase migration of a legacy wallet and the public Bitcoin account.
#include "common/codec.hpp"
#include "ipc/core_state.hpp"
#include "wallet/keys.hpp"

namespace velmorant::ipc {

Result<std::string> CoreState::export_portable_backup(Secret backup_password, Secret vault_password) {
  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  if (!active_wallet_id_ || *active_wallet_id_ != current_wallet_->public_info.wallet_id)
    return fail(SecurityError::invalid_signing_request());
  // The backup holds every secret of the wallet, so an unlocked session alone does not give
  // it: the user's vault password is checked again, as for a recovery package (a wrong one
  // counts toward the unlock lockout; during a lockout nothing is tried).
  if (auto checked = counted_password_check(*active_wallet_id_, vault_password); !checked)
    return fail(checked.error());
  vault_password.clear();
  return vault_.export_portable_backup(*current_wallet_, backup_password);
}

Result<RecoveryPackageResult> CoreState::export_recovery_package(Secret password) {
  if (!current_wallet_ || !active_wallet_id_) return fail(SecurityError::wallet_locked());
  if (*active_wallet_id_ != current_wallet_->public_info.wallet_id)
    return fail(SecurityError::invalid_signing_request());
  // A password re-check only: the wallet decrypted for it is wiped at once. A wrong password
  // counts toward the unlock lockout, and during a lockout nothing is tried.
  if (auto checked = counted_password_check(*active_wallet_id_, password); !checked) return fail(checked.error());
  password.clear();

  Secret key_bytes(32);
  random_fill(key_bytes.bytes());
  std::string encoded = codec::base64_encode(key_bytes.bytes());
  Secret recovery_key = Secret::take(encoded);
  auto package = vault_.export_portable_backup(*current_wallet_, recovery_key);
  if (!package) return fail(package.error());
  return RecoveryPackageResult{std::move(*package), std::move(recovery_key)};
}

Result<PublicWalletInfo> CoreState::migrate_bip39_passphrase(Secret passphrase, Secret password) {
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (!active_wallet_id_) return fail(SecurityError::wallet_locked());
  // An oversized passphrase is refused before any key work, and is no password guess.
  if (passphrase.size() > wallet::kMaxBip39PassphraseBytes) return fail(SecurityError::invalid_signing_request());
  // The password check counts toward the unlock lockout; a wrong passphrase does not.
  auto stored = counted_password_check(*active_wallet_id_, password);
  if (!stored) return fail(stored.error());
  auto migrated = vault_.migrate_bip39_passphrase(std::move(*stored), password, passphrase);
  if (!migrated) return fail(migrated.error());
  PublicWalletInfo info = migrated->public_info.clone();
  current_wallet_.reset();
  current_wallet_.emplace(std::move(*migrated));
  lock_policy_.last_activity = now();
  return info;
}

Result<PublicBitcoinAccount> CoreState::public_bitcoin_account(std::string_view network) {
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  const PrivateWallet& secrets = current_wallet_->private_wallet;
  if (secrets.legacy_passphrase) return fail(SecurityError::legacy_passphrase_migration_required());
  return bitcoin::derive_public_account(secrets.mnemonic.view(), secrets.bip39_passphrase.view(), network);
}

}  // namespace velmorant::ipc
