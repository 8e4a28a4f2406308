#include "security/lock_policy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

namespace velmorant {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using Instant = LockPolicy::Instant;

const Instant kStart = Instant(std::chrono::hours(1000));
constexpr std::string_view kWalletA = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kWalletB = "fedcba9876543210fedcba9876543210";

LockPolicy unlocked(AutoLockPolicy policy) {
  LockPolicy p = LockPolicy::initial(kStart);
  p.set_auto_lock_policy(policy, kStart);
  p.mark_unlocked(kStart, kWalletA);
  return p;
}

TEST(LockPolicy, InitialValue) {
  const LockPolicy p = LockPolicy::initial(kStart);
  EXPECT_EQ(p.last_activity, kStart);
  EXPECT_EQ(p.unlock_not_before, kStart);
  EXPECT_FALSE(p.idle_locked);
  EXPECT_EQ(p.state, LockState::Locked);
  EXPECT_EQ(p.auto_lock, AutoLockPolicy::FifteenMinutes);
  EXPECT_EQ(p.failed_unlocks, 0);
  EXPECT_FALSE(p.lockout_active(kStart));
}

TEST(LockPolicy, LockStateTexts) {
  EXPECT_EQ(lock_state_text(LockState::Locked), "LOCKED");
  EXPECT_EQ(lock_state_text(LockState::Unlocked), "UNLOCKED");
  EXPECT_EQ(lock_state_text(LockState::SecurityHold), "SECURITY_HOLD");
}

TEST(LockPolicy, IdleLimitIsReachedAtTheExactSecond) {
  struct Case {
    AutoLockPolicy policy;
    std::int64_t limit_s;
  };
  for (const Case c : {Case{AutoLockPolicy::FifteenMinutes, 900}, Case{AutoLockPolicy::ThirtyMinutes, 1800},
                       Case{AutoLockPolicy::OneHour, 3600}}) {
    SCOPED_TRACE(auto_lock_policy_name(c.policy));
    LockPolicy before = unlocked(c.policy);
    EXPECT_TRUE(before.require_unlocked(kStart + seconds(c.limit_s - 1)).has_value());
    EXPECT_TRUE(before.require_unlocked(kStart + seconds(c.limit_s) - nanoseconds(1)).has_value());
    EXPECT_EQ(before.state, LockState::Unlocked);
    EXPECT_FALSE(before.idle_locked);
    EXPECT_EQ(before.last_activity, kStart);  // the check does not restart the idle clock

    LockPolicy at = unlocked(c.policy);
    auto r = at.require_unlocked(kStart + seconds(c.limit_s));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), SecurityError::wallet_locked());
    EXPECT_EQ(at.state, LockState::Locked);
    EXPECT_TRUE(at.idle_locked);
    // Later checks keep failing as locked.
    EXPECT_EQ(at.require_unlocked(kStart + seconds(c.limit_s + 1)).error(), SecurityError::wallet_locked());
  }
}

TEST(LockPolicy, NeverDoesNotLockForInactivity) {
  LockPolicy p = unlocked(AutoLockPolicy::Never);
  EXPECT_TRUE(p.require_unlocked(kStart + std::chrono::hours(24 * 365 * 10)).has_value());
  EXPECT_FALSE(p.idle_locked);
  EXPECT_EQ(p.state, LockState::Unlocked);
}

TEST(LockPolicy, HoldAndLockedAnswerWithoutTheIdleFlag) {
  struct Case {
    LockState state;
    SecurityError expected;
  };
  for (const Case& c : {Case{LockState::SecurityHold, SecurityError::security_hold()},
                        Case{LockState::Locked, SecurityError::wallet_locked()}}) {
    LockPolicy p = unlocked(AutoLockPolicy::FifteenMinutes);
    p.state = c.state;
    auto r = p.require_unlocked(kStart + seconds(5000));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.expected);
    EXPECT_FALSE(p.idle_locked);
    EXPECT_EQ(p.state, c.state);
  }
}

TEST(LockPolicy, ChangingThePolicyAppliesTheOldLimitFirst) {
  LockPolicy late = unlocked(AutoLockPolicy::FifteenMinutes);
  late.set_auto_lock_policy(AutoLockPolicy::OneHour, kStart + seconds(1000));
  EXPECT_EQ(late.state, LockState::Locked);
  EXPECT_TRUE(late.idle_locked);
  EXPECT_EQ(late.auto_lock, AutoLockPolicy::OneHour);
  EXPECT_EQ(late.last_activity, kStart + seconds(1000));

  LockPolicy early = unlocked(AutoLockPolicy::FifteenMinutes);
  early.set_auto_lock_policy(AutoLockPolicy::OneHour, kStart + seconds(800));
  EXPECT_EQ(early.state, LockState::Unlocked);
  EXPECT_FALSE(early.idle_locked);
  EXPECT_EQ(early.last_activity, kStart + seconds(800));
  EXPECT_TRUE(early.require_unlocked(kStart + seconds(800 + 3599)).has_value());
  EXPECT_FALSE(early.require_unlocked(kStart + seconds(800 + 3600)).has_value());

  // Every value is accepted, "never" included.
  LockPolicy any = unlocked(AutoLockPolicy::ThirtyMinutes);
  any.set_auto_lock_policy(AutoLockPolicy::Never, kStart + seconds(10));
  EXPECT_EQ(any.auto_lock, AutoLockPolicy::Never);
}

TEST(LockPolicy, LockoutGrowsWithTheSquareOfFailuresUpToTen) {
  const std::vector<std::uint32_t> expected = {1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 100, 100};
  LockPolicy p = LockPolicy::initial(kStart);
  Instant now = kStart;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    p.record_unlock_failure(now, kWalletA);
    EXPECT_EQ(p.failed_unlocks, i + 1);
    EXPECT_EQ(p.unlock_not_before, now + seconds(expected[i])) << "failure " << i + 1;
    EXPECT_EQ(lockout_seconds(static_cast<std::uint8_t>(i + 1)), expected[i]);
    now = p.unlock_not_before + milliseconds(250);
  }
}

TEST(LockPolicy, FailureCounterSaturatesAt255) {
  LockPolicy p = LockPolicy::initial(kStart);
  Instant now = kStart;
  for (int i = 0; i < 300; ++i) {
    now += seconds(200);
    p.record_unlock_failure(now, kWalletA);
  }
  EXPECT_EQ(p.failed_unlocks, 255);
  EXPECT_EQ(p.unlock_not_before, now + seconds(100));
  EXPECT_EQ(lockout_seconds(255), 100u);
  EXPECT_EQ(lockout_seconds(0), 0u);
}

TEST(LockPolicy, LockoutEndsAtTheExactInstant) {
  LockPolicy p = LockPolicy::initial(kStart);
  p.record_unlock_failure(kStart, kWalletA);
  p.record_unlock_failure(kStart + seconds(1), kWalletA);
  p.record_unlock_failure(kStart + seconds(5), kWalletA);  // third: 9 s
  const Instant end = kStart + seconds(14);
  EXPECT_EQ(p.unlock_not_before, end);
  EXPECT_TRUE(p.lockout_active(end - nanoseconds(1)));
  EXPECT_FALSE(p.lockout_active(end));
  EXPECT_FALSE(p.lockout_active(end + nanoseconds(1)));
}

TEST(LockPolicy, LockoutNearTheEndOfTheClockStaysAtItsEnd) {
  LockPolicy p = LockPolicy::initial(kStart);
  p.record_unlock_failure(Instant::max() - seconds(1), kWalletA);
  EXPECT_EQ(p.unlock_not_before, Instant::max());
}

TEST(LockPolicy, UnlockResetsCounterButKeepsLockoutEnd) {
  LockPolicy p = LockPolicy::initial(kStart);
  p.state = LockState::SecurityHold;
  p.idle_locked = true;
  p.record_unlock_failure(kStart, kWalletA);
  p.record_unlock_failure(kStart + seconds(2), kWalletA);
  const Instant lockout_end = p.unlock_not_before;
  p.mark_unlocked(kStart + seconds(30), kWalletA);
  EXPECT_EQ(p.state, LockState::Unlocked);
  EXPECT_FALSE(p.idle_locked);
  EXPECT_EQ(p.failed_unlocks, 0);
  EXPECT_EQ(p.last_activity, kStart + seconds(30));
  EXPECT_EQ(p.unlock_not_before, lockout_end);
}

// Failures are counted per wallet. A right password ends the count of its own wallet (and of
// secrets of no stored wallet), never another wallet's; the next wrong password's lockout
// follows from the count of the wallet it was against. A commit ends nothing.
TEST(LockPolicy, EachWalletsCountEndsWithItsOwnRightPassword) {
  struct Case {
    const char* name;
    int failures_a;
    int failures_b;
    bool unlock_a;
    bool unlock_b;
    std::uint32_t next_typo_on_a;  // seconds of the lockout the next wrong password for A starts
    std::uint8_t count_after;      // failed_unlocks after that typo, all wallets together
  };
  const Case cases[] = {
      {"one typo each, both unlocked", 1, 1, true, true, 1, 1},
      {"one typo each, A unlocked", 1, 1, true, false, 1, 2},
      {"one typo each, B unlocked", 1, 1, false, true, 4, 2},
      {"one typo each, nothing unlocked", 1, 1, false, false, 4, 3},
      {"three on A, A unlocked", 3, 0, true, false, 1, 1},
      {"three on A, B unlocked", 3, 0, false, true, 16, 4},
      {"three on B, nothing unlocked", 0, 3, false, false, 1, 4},
      {"three on B, A unlocked", 0, 3, true, false, 1, 4},
      {"two each, both unlocked", 2, 2, true, true, 1, 1},
      {"twelve on A, B unlocked", 12, 2, false, true, 100, 13},
      {"twelve on A, A unlocked", 12, 2, true, false, 1, 3},
      {"none", 0, 0, false, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LockPolicy p = LockPolicy::initial(kStart);
    Instant now = kStart;
    // The typos alternate between the wallets, each once the lockout before it has run out.
    for (int i = 0; i < std::max(c.failures_a, c.failures_b); ++i) {
      if (i < c.failures_a) {
        now = p.unlock_not_before;
        p.record_unlock_failure(now, kWalletA);
      }
      if (i < c.failures_b) {
        now = p.unlock_not_before;
        p.record_unlock_failure(now, kWalletB);
      }
    }
    EXPECT_EQ(p.failures_against(kWalletA), std::min(c.failures_a, 255));
    EXPECT_EQ(p.failures_against(kWalletB), std::min(c.failures_b, 255));
    const Instant lockout_end = p.unlock_not_before;
    now = lockout_end + seconds(1);
    if (c.unlock_a) p.mark_unlocked(now, kWalletA);
    if (c.unlock_b) p.mark_unlocked(now, kWalletB);
    // An unlock leaves the lockout end where it was.
    EXPECT_EQ(p.unlock_not_before, lockout_end);
    EXPECT_EQ(p.failures_against(kWalletA), c.unlock_a ? 0 : c.failures_a);
    EXPECT_EQ(p.failures_against(kWalletB), c.unlock_b ? 0 : c.failures_b);

    now += seconds(5);
    p.record_unlock_failure(now, kWalletA);
    EXPECT_EQ(p.unlock_not_before, now + seconds(c.next_typo_on_a));
    EXPECT_EQ(p.failed_unlocks, c.count_after);
  }
}

// The lockout is one for the whole session: a typo on one wallet holds every password check,
// however few failures the other wallet has; after it, the other wallet's own count decides.
TEST(LockPolicy, ALockoutHoldsEveryWalletAndItsLengthIsTheTriedWallets) {
  LockPolicy p = LockPolicy::initial(kStart);
  for (int i = 0; i < 4; ++i) p.record_unlock_failure(p.unlock_not_before, kWalletA);  // 16 s
  const Instant end = p.unlock_not_before;
  EXPECT_TRUE(p.lockout_active(end - nanoseconds(1)));
  EXPECT_FALSE(p.lockout_active(end));
  p.record_unlock_failure(end, kWalletB);
  EXPECT_EQ(p.unlock_not_before, end + seconds(1));
  EXPECT_EQ(p.failed_unlocks, 5);
}

// A wrong backup password or recovery key is against no stored wallet: it keeps its own count,
// which only an accepted backup password or recovery key ends. A stored wallet's right password
// ends its own count only, and a commit ends nothing.
TEST(LockPolicy, SecretsOfNoStoredWalletAndCommits) {
  LockPolicy p = LockPolicy::initial(kStart);
  p.record_unlock_failure(kStart, "");
  p.record_unlock_failure(p.unlock_not_before, "");
  p.record_unlock_failure(p.unlock_not_before, kWalletA);
  EXPECT_EQ(p.failures_against(""), 2);
  EXPECT_EQ(p.unlock_not_before - seconds(1), kStart + seconds(5));  // A's first: 1 s
  Instant now = p.unlock_not_before;
  p.mark_committed(now);
  EXPECT_EQ(p.state, LockState::Unlocked);
  EXPECT_EQ(p.failed_unlocks, 3);
  p.mark_unlocked(now, kWalletB);
  EXPECT_EQ(p.failures_against(""), 2);
  EXPECT_EQ(p.failures_against(kWalletA), 1);
  EXPECT_EQ(p.failed_unlocks, 3);
  p.record_unlock_failure(now, "");
  EXPECT_EQ(p.unlock_not_before, now + seconds(9));  // the third against no stored wallet
  now = p.unlock_not_before;
  p.mark_secret_accepted();
  EXPECT_EQ(p.failures_against(""), 0);
  EXPECT_EQ(p.failures_against(kWalletA), 1);
  EXPECT_EQ(p.failed_unlocks, 1);
  EXPECT_EQ(p.unlock_not_before, now);  // the lockout end stays
  p.record_unlock_failure(now, "");
  EXPECT_EQ(p.unlock_not_before, now + seconds(1));
}

// The shared count of backup passwords and recovery keys after wrong ones and then one event:
// the lockout of the next wrong one, and the count of all failures after it. Only an accepted
// backup password or recovery key starts that count again; unlocking any wallet (one the page
// made itself included) or committing a new one does not.
TEST(LockPolicy, OnlyAnAcceptedSecretEndsTheSharedCount) {
  enum class Then { nothing, unlock_tried_wallet, unlock_other_wallet, commit, accepted_secret };
  struct Case {
    const char* name;
    int wrong_secrets;             // wrong backup passwords or recovery keys
    int wrong_on_a;                // then wrong passwords of wallet A
    Then then;
    std::uint32_t next_secret_lockout;  // seconds after the next wrong backup password
    std::uint8_t count_after;           // failed_unlocks after it
  };
  const Case cases[] = {
      {"three wrong, nothing", 3, 0, Then::nothing, 16, 4},
      {"three wrong, a wallet unlocked", 3, 0, Then::unlock_other_wallet, 16, 4},
      {"three wrong, a new wallet committed", 3, 0, Then::commit, 16, 4},
      {"three wrong, a backup opened", 3, 0, Then::accepted_secret, 1, 1},
      {"nine wrong, a wallet unlocked", 9, 0, Then::unlock_other_wallet, 100, 10},
      {"nine wrong, a backup opened", 9, 0, Then::accepted_secret, 1, 1},
      {"two wrong and two on A, A unlocked", 2, 2, Then::unlock_tried_wallet, 9, 3},
      {"two wrong and two on A, a backup opened", 2, 2, Then::accepted_secret, 1, 3},
      {"none, a backup opened", 0, 0, Then::accepted_secret, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LockPolicy p = LockPolicy::initial(kStart);
    for (int i = 0; i < c.wrong_secrets; ++i) p.record_unlock_failure(p.unlock_not_before, "");
    for (int i = 0; i < c.wrong_on_a; ++i) p.record_unlock_failure(p.unlock_not_before, kWalletA);
    Instant now = p.unlock_not_before;
    switch (c.then) {
      case Then::nothing: break;
      case Then::unlock_tried_wallet: p.mark_unlocked(now, kWalletA); break;
      case Then::unlock_other_wallet: p.mark_unlocked(now, kWalletB); break;
      case Then::commit: p.mark_committed(now); break;
      case Then::accepted_secret: p.mark_secret_accepted(); break;
    }
    now += seconds(3);
    p.record_unlock_failure(now, "");
    EXPECT_EQ(p.unlock_not_before, now + seconds(c.next_secret_lockout));
    EXPECT_EQ(p.failed_unlocks, c.count_after);
  }
}

// Saturation per wallet and in the total.
TEST(LockPolicy, PerWalletCountsAndTheirTotalSaturateAt255) {
  LockPolicy p = LockPolicy::initial(kStart);
  Instant now = kStart;
  for (int i = 0; i < 300; ++i) {
    now += seconds(200);
    p.record_unlock_failure(now, kWalletA);
    p.record_unlock_failure(now + seconds(100), kWalletB);
  }
  EXPECT_EQ(p.failures_against(kWalletA), 255);
  EXPECT_EQ(p.failed_unlocks, 255);
  p.mark_unlocked(now + seconds(200), kWalletB);
  EXPECT_EQ(p.failed_unlocks, 255);
  p.mark_unlocked(now + seconds(200), kWalletA);
  EXPECT_EQ(p.failed_unlocks, 0);
  EXPECT_TRUE(p.failures_by_wallet.empty());
}

TEST(LockPolicy, IdleLimitOverrideReplacesTimedPoliciesOnly) {
  for (const AutoLockPolicy policy :
       {AutoLockPolicy::FifteenMinutes, AutoLockPolicy::ThirtyMinutes, AutoLockPolicy::OneHour}) {
    SCOPED_TRACE(auto_lock_policy_name(policy));
    LockPolicy p = unlocked(policy);
    p.idle_limit_override = 3;
    EXPECT_FALSE(p.idle_expired(kStart + seconds(3) - nanoseconds(1)));
    EXPECT_TRUE(p.idle_expired(kStart + seconds(3)));
    // A later policy keeps the override; the idle clock restarts as always.
    p.set_auto_lock_policy(AutoLockPolicy::OneHour, kStart + seconds(1));
    EXPECT_FALSE(p.idle_expired(kStart + seconds(3)));
    EXPECT_TRUE(p.idle_expired(kStart + seconds(4)));
  }
  LockPolicy never = unlocked(AutoLockPolicy::Never);
  never.idle_limit_override = 3;
  EXPECT_FALSE(never.idle_expired(kStart + std::chrono::hours(48)));
  // Without the override the policy's own limit holds.
  EXPECT_FALSE(unlocked(AutoLockPolicy::FifteenMinutes).idle_expired(kStart + seconds(899)));
}

}  // namespace
}  // namespace velmorant
