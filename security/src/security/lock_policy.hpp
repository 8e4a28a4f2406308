#pragma once
// The session's lock rules: idle timeout, the unlocked-session check and the lockout after
// wrong passwords. A plain value owned by the core; every rule is a function of the
// monotonic instant the caller passes in.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "error/security_error.hpp"
#include "ipc/session_clock.hpp"
#include "rules/auto_lock_policy.hpp"
#include "security/lock_state.hpp"

namespace velmorant {

struct LockPolicy {
  using Instant = ipc::MonotonicInstant;

  Instant last_activity{};      // start of the current idle period
  Instant unlock_not_before{};  // end of the current unlock lockout
  bool idle_locked = false;     // an idle timeout was found and the session not yet wiped
  LockState state = LockState::Locked;
  AutoLockPolicy auto_lock = kDefaultAutoLockPolicy;
  // Wrong passwords not yet ended by a right one, all wallets together (saturating at 255):
  // the sum of failures_by_wallet.
  std::uint8_t failed_unlocks = 0;
  // The same failures by what they were against: a stored wallet's id, or "" for a secret of
  // no stored wallet (a backup password, a recovery key). Each count saturates at 255; a
  // wallet without failures has no member.
  std::map<std::string, std::uint8_t, std::less<>> failures_by_wallet;
  // Test builds of the desktop program only: replaces the idle limit of a timed policy (never
  // the "never" policy), so the idle lock can be exercised in seconds. None otherwise.
  std::optional<std::uint64_t> idle_limit_override;

  // Locked, "15m", no lockout, idle clock started at now.
  static LockPolicy initial(Instant now);

  // Idle-timeout test without effect: unlocked, a limited policy, and the whole seconds
  // since last_activity at least the limit (or the override, when one is set).
  bool idle_expired(Instant now) const;
  // Idle-timeout test as callers apply it: when expired, sets idle_locked and state Locked
  // together. Returns whether the session was idle-expired.
  bool mark_if_idle_expired(Instant now);

  // SecurityHold in a hold, WalletLocked when locked or idle-expired (which it marks).
  // Neither consults the lockout nor restarts the idle clock.
  Result<void> require_unlocked(Instant now);

  // Applies the idle-timeout test under the policy still in force, then makes the given
  // policy the one in force and restarts the idle clock.
  void set_auto_lock_policy(AutoLockPolicy policy, Instant now);

  // Counts one wrong password against `wallet_id` (the stored wallet whose password was wrong;
  // empty when the secret was not a stored wallet's: a backup password, a recovery key) and
  // locks every password check out for min(that wallet's failures, 10)^2 seconds from now. The
  // lockout is one for the whole session: while it runs no wallet's password is tried.
  void record_unlock_failure(Instant now, std::string_view wallet_id);

  // The wrong passwords counted against `wallet_id` since its last successful unlock.
  std::uint8_t failures_against(std::string_view wallet_id) const;

  // Lockout test: true (refuse) while now is strictly before unlock_not_before.
  bool lockout_active(Instant now) const { return now < unlock_not_before; }

  // What a successful unlock of the given wallet does: Unlocked, no idle flag, idle clock
  // restarted, and the failures against this wallet back to zero. Failures against other
  // wallets, and against no stored wallet, stay (the right password of one wallet proves
  // nothing about guesses at another wallet, a backup or a recovery package; and the page can
  // unlock a wallet it made itself at will). The lockout end is left as it is.
  void mark_unlocked(Instant now, std::string_view wallet_id);

  // A backup password or recovery key opened what it was tried on: the failures against no
  // stored wallet end. Nothing else changes.
  void mark_secret_accepted();

  // What the commit of a staged creation, restore or import does: like an unlock, but the
  // failure count stays (a wallet the page made itself proves nothing about earlier guesses).
  void mark_committed(Instant now);

  friend bool operator==(const LockPolicy&, const LockPolicy&) = default;
};

// The lockout after the given number of consecutive failures: min(failures, 10)^2 seconds.
std::uint32_t lockout_seconds(std::uint8_t failures) noexcept;

}  // namespace velmorant
