// The session: lock, hold, idle enforcement, the session wipe and the status report.
#include "ipc/core_state.hpp"

#include "ipc/signed_message.hpp"

namespace velmorant::ipc {

// Members are initialised in the order the class declares them, not the order written here.
// lock_policy_ reads env, which env_ later moves from, so lock_policy_ has to be declared before
// env_.
CoreState::CoreState(VaultStore vault, ServiceKeys keys, SessionEnvironment env)
    : vault_(std::move(vault)),
      lock_policy_(LockPolicy::initial(env.monotonic_now())),
      keys_(std::move(keys)),
      env_(std::move(env)) {}

void CoreState::advance_generation() {
  ++generation;  // unsigned: wraps after the largest value
  pending_profile_name_.reset();
}

// Leaves the lock state, the active and server wallet ids and any pending creation or restore
// alone; callers that want those changed do it themselves.
void CoreState::session_wipe() {
  advance_generation();
  current_wallet_.reset();
  send_capability_.reset();
  auto_lock_sync_nonce_.reset();
}

bool CoreState::lockout_active() const { return lock_policy_.lockout_active(now()); }

// The active wallet id and the server wallet id survive a lock, so public_wallet_info can still
// look up the active record.
void CoreState::lock_wallet() {
  pending_creation_.reset();
  pending_restore_.reset();
  session_wipe();
  lock_policy_.idle_locked = false;
  lock_policy_.state = LockState::Locked;
}

void CoreState::security_event_lock() {
  lock_wallet();
  // Must follow lock_wallet, which would otherwise overwrite the hold with Locked.
  lock_policy_.state = LockState::SecurityHold;
}

bool CoreState::enforce_idle_lock() {
  clear_expired_pending_secrets();
  lock_policy_.mark_if_idle_expired(now());
  // Reads the flag, not the call's result, so an expiry noted by an earlier heartbeat or status
  // call still locks. The flag is cleared once read, so one expiry locks once.
  const bool idle = lock_policy_.idle_locked;
  lock_policy_.idle_locked = false;
  if (!idle) return false;
  lock_wallet();
  return true;
}

void CoreState::activity_heartbeat() {
  if (lock_policy_.state != LockState::Unlocked) return;
  const MonotonicInstant t = now();
  // A heartbeat that arrives after the idle limit does not revive the session; the same instant
  // serves for the test and the new activity time.
  if (!lock_policy_.mark_if_idle_expired(t)) lock_policy_.last_activity = t;
}

void CoreState::clear_expired_pending_secrets() {
  const MonotonicInstant t = now();
  if (pending_profile_name_ && pending_profile_name_->expires_at <= t) {
    // Only an expired profile name moves the generation; an expired creation or restore is dropped
    // without touching it.
    ++generation;
    pending_profile_name_.reset();
  }
  if (pending_creation_ && pending_creation_->expires_at <= t) pending_creation_.reset();
  if (pending_restore_ && pending_restore_->expires_at <= t) pending_restore_.reset();
}

SecurityStatus CoreState::security_status() {
  clear_expired_pending_secrets();
  LockState reported = lock_policy_.state;
  if (reported == LockState::Unlocked && lock_policy_.mark_if_idle_expired(now()))
    reported = LockState::Locked;
  // A status query can therefore end the session: any report other than Unlocked wipes it, and
  // repeated queries while locked keep advancing the generation.
  if (reported != LockState::Unlocked) session_wipe();
  return SecurityStatus::make(reported, vault_.provider().protection_status(), lock_policy_.auto_lock);
}

void CoreState::cancel_profile_name() { advance_generation(); }

void CoreState::enter_unlocked(Wallet wallet, bool unlocked_by_password) {
  // Copied before the move below, since the wallet can no longer be read after it.
  const std::string wallet_id = wallet.public_info.wallet_id;
  current_wallet_.reset();
  current_wallet_.emplace(std::move(wallet));
  if (unlocked_by_password)
    lock_policy_.mark_unlocked(now(), wallet_id);
  else
    lock_policy_.mark_committed(now());
}

PublicWalletInfo CoreState::commit_staged_wallet(Wallet wallet) {
  PublicWalletInfo info = wallet.public_info.clone();
  active_wallet_id_ = info.wallet_id;
  load_active_auto_lock_policy(info.wallet_id);
  cancel_profile_name();
  // A committed wallet starts with no server wallet; bind_server_wallet has to name one before
  // transfers can be signed.
  server_wallet_id_.reset();
  send_capability_.reset();
  auto_lock_sync_nonce_.reset();
  enter_unlocked(std::move(wallet), false);
  return info;
}

std::expected<std::array<std::uint8_t, 32>, std::uint8_t> CoreState::load_pinned_approval_key(
    const std::optional<std::string>& key_text) {
  // The namespace qualifier is needed: an unqualified name would find this member function and
  // call it again without end.
  return ipc::load_pinned_approval_key(key_text);
}

}  // namespace velmorant::ipc
