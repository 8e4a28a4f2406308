// Wallet selection, unlock and management.
#include <algorithm>

#include "common/unicode.hpp"
#include "ipc/core_state.hpp"
#include "vault/profile_name_store.hpp"
#include "wallet/watch_only.hpp"

namespace velmorant::ipc {

void CoreState::load_wallet_policy(const std::string& wallet_id) {
  AutoLockPolicy policy = kDefaultAutoLockPolicy;
  // A missing or unreadable policy, and a stored Never, all fall back to the default, so Never
  // does not take effect from storage.
  if (auto stored = vault_.auto_lock_policy(wallet_id); stored && *stored != AutoLockPolicy::Never)
    policy = *stored;
  lock_policy_.set_auto_lock_policy(policy, now());
}

void CoreState::load_active_auto_lock_policy(const std::string& wallet_id) { load_wallet_policy(wallet_id); }

// Shared by unlock_wallet and fresh_signing_wallet so that both feed one failure count. During a
// lockout the vault is not asked at all, and vault errors other than a failed authentication are
// returned without being counted.
Result<Wallet> CoreState::counted_password_check(const std::string& wallet_id, const Secret& password) {
  if (lockout_active()) return fail(SecurityError::security_hold());
  auto unlocked = vault_.unlock(wallet_id, password);
  if (!unlocked && unlocked.error().is(SecurityError::Kind::VaultAuthenticationFailed))
    lock_policy_.record_unlock_failure(now(), wallet_id);
  return unlocked;
}

// A failed attempt leaves the current session and active wallet as they were, but a pending
// creation is dropped even then. The password is cleared before the outcome is looked at, so both
// paths clear it.
Result<PublicWalletInfo> CoreState::unlock_wallet(const std::string& wallet_id, Secret password) {
  pending_creation_.reset();
  auto unlocked = counted_password_check(wallet_id, password);
  password.clear();
  if (!unlocked) return fail(unlocked.error());
  // Cloned while the wallet is still whole; enter_unlocked takes it over below.
  PublicWalletInfo info = unlocked->public_info.clone();
  active_wallet_id_ = wallet_id;
  load_wallet_policy(wallet_id);
  advance_generation();
  // The server wallet, capability and sync nonce belonged to the previous session, so an unlock,
  // even of the same wallet, needs a new bind_server_wallet call.
  server_wallet_id_.reset();
  send_capability_.reset();
  auto_lock_sync_nonce_.reset();
  enter_unlocked(std::move(*unlocked), true);
  return info;
}

// The id is looked up before anything changes, so an unknown one leaves the open session
// untouched. After a switch the wallet is selected but locked, and unlock_wallet must follow to
// use its keys.
Result<void> CoreState::switch_wallet(const std::string& wallet_id) {
  auto records = vault_.list_public();
  if (!records) return fail(records.error());
  const bool stored = std::any_of(records->begin(), records->end(),
                                  [&](const PublicWalletInfo& r) { return r.wallet_id == wallet_id; });
  if (!stored) return fail(SecurityError::wallet_not_found());
  lock_wallet();
  active_wallet_id_ = wallet_id;
  load_wallet_policy(wallet_id);
  // lock_wallet has already advanced the generation through session_wipe, so one switch moves it
  // by two, for example from 7 to 9.
  advance_generation();
  server_wallet_id_.reset();
  return {};
}

Result<void> CoreState::remove_wallet(const std::string& wallet_id, Secret password) {
  // Removing a full wallet checks its password, and that check counts like a wrong unlock:
  // during a lockout only a watch-only wallet (no password check) may be removed.
  if (lockout_active()) {
    auto records = vault_.list_public();
    // If the vault list cannot be read, the wallet counts as not watch-only and the removal is
    // held back.
    const bool watch_only = records && std::any_of(records->begin(), records->end(), [&](const PublicWalletInfo& r) {
                              return r.wallet_id == wallet_id && r.wallet_kind == WalletKind::watch_only;
                            });
    if (!watch_only) return fail(SecurityError::security_hold());
  }
  auto removed = vault_.remove_wallet(wallet_id, password);
  password.clear();
  if (!removed) {
    // A wrong password counts against the wallet being removed, which need not be the active one.
    if (removed.error().is(SecurityError::Kind::VaultAuthenticationFailed))
      lock_policy_.record_unlock_failure(now(), wallet_id);
    return fail(removed.error());
  }
  // Removing a wallet that is not active leaves the open session alone. An empty active id equals
  // no wallet id, so this is skipped when none is selected.
  if (active_wallet_id_ == wallet_id) {
    current_wallet_.reset();
    active_wallet_id_.reset();
    advance_generation();
    server_wallet_id_.reset();
    lock_policy_.idle_locked = false;
    lock_policy_.state = LockState::Locked;
  }
  return {};
}

Result<std::vector<PublicWalletInfo>> CoreState::list_local_wallets() {
  auto records = vault_.list_public();
  if (!records) return fail(records.error());
  const auto key = load_pinned_approval_key(keys_.profile_policy_approval_key);
  // Without a usable approval key no stored display name can be read, so the list goes out with
  // the vault's own names instead of failing.
  if (!key) return records;
  for (PublicWalletInfo& record : *records) {
    auto name = profile_name_store::read_display_name(vault_.provider(), vault_.path(), record, *key);
    // The read can fail or succeed without finding a name, hence the two tests; in both cases the
    // record keeps its vault name.
    if (name && *name) record.wallet_name = **name;
  }
  return records;
}

// An unlocked wallet answers from memory. Otherwise only an active watch-only wallet is described
// from the vault; a full wallet that is locked gets the locked error although its record is there.
Result<PublicWalletInfo> CoreState::public_wallet_info() {
  if (current_wallet_) return current_wallet_->public_info.clone();
  if (!active_wallet_id_) return fail(SecurityError::wallet_locked());
  auto records = vault_.list_public();
  if (!records) return fail(records.error());
  for (const PublicWalletInfo& record : *records) {
    if (record.wallet_id != *active_wallet_id_) continue;
    if (record.wallet_kind == WalletKind::watch_only) return record.clone();
    break;
  }
  return fail(SecurityError::wallet_locked());
}

Result<PublicWalletInfo> CoreState::import_watch_only(const std::string& source,
                                                      const std::string& source_format,
                                                      const std::string& network,
                                                      const std::string& wallet_name) {
  pending_creation_.reset();
  auto record = wallet::watch_only(source, source_format, network, wallet_name);
  if (!record) return fail(record.error());
  // Saved before any session state changes, so a failed save leaves the open wallet and selection
  // in place.
  if (auto saved = vault_.save_watch_only(record->clone()); !saved) return fail(saved.error());
  active_wallet_id_ = record->wallet_id;
  current_wallet_.reset();
  advance_generation();
  server_wallet_id_.reset();
  lock_policy_.idle_locked = false;
  // The imported wallet becomes active with nothing held in memory; public_wallet_info still
  // serves it because its record is watch-only.
  lock_policy_.state = LockState::Locked;
  return record;
}

namespace {
bool valid_server_wallet_id(const std::string& id) {
  if (id.size() != 36) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
  });
}
}  // namespace

Result<void> CoreState::bind_server_wallet(const std::string& local_wallet_id,
                                           const std::string& server_wallet_id) {
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (!active_wallet_id_ || *active_wallet_id_ != local_wallet_id || !valid_server_wallet_id(server_wallet_id)) {
    // A request for the wrong wallet or with a malformed id also takes away the capability and
    // sync nonce; the refusals before and after this one leave them.
    send_capability_.reset();
    auto_lock_sync_nonce_.reset();
    return fail(SecurityError::invalid_signing_request());
  }
  if (!current_wallet_ || !current_wallet_->public_info.capabilities.can_bind_server)
    return fail(SecurityError::watch_only_unsupported());
  // Also drops a pending profile name, which was staged before this binding.
  advance_generation();
  server_wallet_id_ = server_wallet_id;
  return {};
}

// Opens the active wallet from the vault again and hands that copy to the caller, leaving
// current_wallet_ as it is. The session must already be unlocked; a lockout is reported first.
Result<Wallet> CoreState::fresh_signing_wallet(Secret password) {
  if (lockout_active()) return fail(SecurityError::security_hold());
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  // Refused before the counted check, so a blank entry does not add to the failure count.
  if (unicode::is_blank(password.view())) return fail(SecurityError::vault_authentication_failed());
  if (!active_wallet_id_) return fail(SecurityError::wallet_locked());
  auto wallet = counted_password_check(*active_wallet_id_, password);
  password.clear();
  return wallet;
}

Result<void> CoreState::set_auto_lock_policy(AutoLockPolicy policy) {
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (policy == AutoLockPolicy::Never) return fail(SecurityError::invalid_signing_request());
  // Dropped even when the policy turns out to be unchanged, so a sync begun earlier cannot go on
  // with its old nonce.
  auto_lock_sync_nonce_.reset();
  if (policy == lock_policy_.auto_lock) return {};
  if (!active_wallet_id_) return fail(SecurityError::wallet_not_found());
  // Stored first and applied second: if the save fails, the policy in force stays the one on disk.
  if (auto saved = vault_.set_auto_lock_policy(*active_wallet_id_, policy); !saved) return fail(saved.error());
  lock_policy_.set_auto_lock_policy(policy, now());
  return {};
}

}  // namespace velmorant::ipc
