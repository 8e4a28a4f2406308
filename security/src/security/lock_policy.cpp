/*
 * Decides when idleness locks the session and how long wrong passwords block the next try. No
 * timer runs here: idle expiry takes effect when a caller invokes mark_if_idle_expired,
 * require_unlocked or set_auto_lock_policy. record_unlock_failure only moves the lockout end,
 * which callers test through lockout_active. failed_unlocks is recomputed after each change to the
 * per-wallet counts.
 */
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
  // An earlier instant counts as no idle time; a difference of -5 s would become a huge number in
  // the unsigned cast below.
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
  // Must come before last_activity is restarted, or a session already past the old limit would
  // stay unlocked.
  mark_if_idle_expired(now);
  auto_lock = policy;
  last_activity = now;
}

std::uint32_t lockout_seconds(std::uint8_t failures) noexcept {
  // The cap limits the wait to 100 s: 3 failures give 9 s, 10 or 200 give 100 s.
  const std::uint32_t capped = std::min<std::uint32_t>(failures, 10);
  return capped * capped;
}

namespace {

std::uint8_t saturating_total(const std::map<std::string, std::uint8_t, std::less<>>& counts) {
  std::uint32_t total = 0;
  // Clamped at each step: counts of 200 and 100 give 255, where casting 300 would give 44.
  for (const auto& [id, count] : counts) total = std::min<std::uint32_t>(total + count, 255);
  return static_cast<std::uint8_t>(total);
}

}  // namespace

std::uint8_t LockPolicy::failures_against(std::string_view wallet_id) const {
  const auto it = failures_by_wallet.find(wallet_id);
  return it == failures_by_wallet.end() ? 0 : it->second;
}

void LockPolicy::record_unlock_failure(Instant now, std::string_view wallet_id) {
  auto it = failures_by_wallet.find(wallet_id);
  if (it == failures_by_wallet.end()) it = failures_by_wallet.emplace(std::string(wallet_id), 0).first;
  if (it->second != 255) ++it->second;
  failed_unlocks = saturating_total(failures_by_wallet);
  const auto lockout = std::chrono::duration_cast<Instant::duration>(
      std::chrono::seconds(lockout_seconds(it->second)));
  // An instant this close to the end of the clock's range stays at its end.
  const Instant end = now > Instant::max() - lockout ? Instant::max() : now + lockout;
  // The checks that count a failure wait out the lockout first, so a new end is never earlier
  // than the running one; should one be, the longer lockout stands.
  unlock_not_before = std::max(unlock_not_before, end);
}

void LockPolicy::mark_committed(Instant now) {
  state = LockState::Unlocked;
  idle_locked = false;
  last_activity = now;
}

void LockPolicy::mark_unlocked(Instant now, std::string_view wallet_id) {
  mark_committed(now);
  failures_by_wallet.erase(std::string(wallet_id));
  // The total drops by this wallet's share: with 3 failures here and 2 elsewhere, 2 remain.
  failed_unlocks = saturating_total(failures_by_wallet);
}

void LockPolicy::mark_secret_accepted() {
  failures_by_wallet.erase(std::string());
  failed_unlocks = saturating_total(failures_by_wallet);
}

}  // namespace velmorant
