#include "security/lock_policy.hpp"

#include <algorithm>
#include <chrono>

namespace velmorant {

LockPolicy LockPolicy::initial(Instant now) {
  LockPolicy p;
  p.last_activity = now;
  p.unlock_not_before = now;
  p.idle_locked = false;
  p.state = LockState::Locked;
  p.auto_lock = kDefaultAutoLockPolicy;
  p.failed_unlocks = 0;
  return p;
}

bool LockPolicy::idle_expired(Instant now) const {
  if (state != LockState::Unlocked) return false;
  const auto limit = auto_lock_idle_limit(auto_lock);
  if (!limit) return false;
  if (now < last_activity) return false;
  // Whole seconds, truncated: 899.999 s is 899.
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - last_activity).count();
  return static_cast<std::uint64_t>(elapsed) >= idle_limit_override.value_or(*limit);
}

bool LockPolicy::mark_if_idle_expired(Instant now) {
  if (!idle_expired(now)) return false;
  idle_locked = true;
  state = LockState::Locked;
  return true;
}

Result<void> LockPolicy::require_unlocked(Instant now) {
  switch (state) {
    case LockState::SecurityHold: return fail(SecurityError::security_hold());
    case LockState::Locked: return fail(SecurityError::wallet_locked());
    case LockState::Unlocked: break;
  }
  if (mark_if_idle_expired(now)) return fail(SecurityError::wallet_locked());
  return {};
}

void LockPolicy::set_auto_lock_policy(AutoLockPolicy policy, Instant now) {
  mark_if_idle_expired(now);
  auto_lock = policy;
  last_activity = now;
}

std::uint32_t lockout_seconds(std::uint8_t failures) noexcept {
  const std::uint32_t capped = std::min<std::uint32_t>(failures, 10);
  return capped * capped;
}

void LockPolicy::record_unlock_failure(Instant now, std::string_view wallet_id) {
  if (failed_unlocks == 0)
    failures_against = wallet_id.empty() ? std::nullopt : std::optional<std::string>(wallet_id);
  else if (failures_against && *failures_against != wallet_id)
    failures_against.reset();
  if (failed_unlocks != 255) ++failed_unlocks;
  const auto lockout = std::chrono::duration_cast<Instant::duration>(
      std::chrono::seconds(lockout_seconds(failed_unlocks)));
  // An instant this close to the end of the clock's range stays at its end.
  if (now > Instant::max() - lockout)
    unlock_not_before = Instant::max();
  else
    unlock_not_before = now + lockout;
}

void LockPolicy::mark_committed(Instant now) {
  state = LockState::Unlocked;
  idle_locked = false;
  last_activity = now;
}

void LockPolicy::mark_unlocked(Instant now, std::string_view wallet_id) {
  mark_committed(now);
  if (failed_unlocks == 0 || (failures_against && *failures_against == wallet_id)) {
    failed_unlocks = 0;
    failures_against.reset();
  }
}

}  // namespace velmorant
