// Restoring a wallet from a portable backup or a recovery package.
#include "ipc/core_state.hpp"
#include "vault/portable_backup_import.hpp"

namespace velmorant::ipc {

Result<PublicWalletInfo> CoreState::import_backup_text(std::string_view text, const Secret& key,
                                                       const Secret& password, const std::string& wallet_name) {
  auto imported = vault_.import_portable_backup(text, key, password, wallet_name);
  if (!imported) {
    // A wrong backup password or recovery key counts like a wrong vault password.
    if (imported.error().is(SecurityError::Kind::VaultAuthenticationFailed))
      lock_policy_.record_unlock_failure(now(), {});
    return fail(imported.error());
  }
  // The backup password or recovery key was right: the failures against no stored wallet end
  // here, and only here.
  lock_policy_.mark_secret_accepted();
  return commit_staged_wallet(std::move(*imported));
}

Result<PublicWalletInfo> CoreState::import_portable_backup(const std::string& backup, Secret backup_password,
                                                           Secret local_password, const std::string& wallet_name) {
  pending_creation_.reset();
  if (lockout_active()) return fail(SecurityError::security_hold());
  return import_backup_text(backup, backup_password, local_password, wallet_name);
}

Result<PublicWalletInfo> CoreState::import_recovery_package(const std::string& package, Secret recovery_key,
                                                            Secret local_password, const std::string& wallet_name) {
  pending_creation_.reset();
  if (lockout_active()) return fail(SecurityError::security_hold());
  std::optional<Secret> key = vault::recovery_key_from_text(recovery_key.view());
  recovery_key.clear();
  if (!key) {
    // Not the form of any recovery key: a wrong key, without the cost of a derivation.
    lock_policy_.record_unlock_failure(now(), {});
    return fail(SecurityError::vault_authentication_failed());
  }
  return import_backup_text(package, *key, local_password, wallet_name);
}

}  // namespace velmorant::ipc
