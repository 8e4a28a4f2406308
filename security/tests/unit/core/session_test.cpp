/*
 * Drives the wallet session through the core with a clock that moves only when a test advances it.
 * Covered are the lockout after wrong passwords, the idle lock, the security hold, the stored
 * auto-lock policy, and the selection and server binding that outlive a wipe. Most tests store or
 * unlock a wallet, move the clock to just before or exactly at a limit, and read the lock policy
 * back. Reading the status is not free of effects: while locked it advances the generation, and on
 * an idle session it wipes the open wallet, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "unit/core/core_fixture.hpp"
#include "ipc/command_results.hpp"

namespace velmorant::testing {
namespace {

using namespace std::chrono_literals;
using K = SecurityError::Kind;

class SessionTest : public CoreFixture {};

TEST_F(SessionTest, NewSessionReportsLockedAndEveryLockedStatusAdvancesGeneration) {
  // Nothing has asked for the status yet. Each status that answers LOCKED then adds one, so two
  // calls end at 2.
  EXPECT_EQ(core->generation, 0u);
  const auto status = core->security_status();
  // Compares the whole JSON text, so a renamed or reordered member fails here. The default policy
  // shows up twice, as 900 seconds and as "15m".
  EXPECT_EQ(ipc::write_json(status),
            "{\"state\":\"LOCKED\",\"native_boundary\":true,\"vault_protection\":\"Argon2id + AES-256-GCM\","
            "\"os_secure_storage\":\"" + protection.provider->protection_status() +
                "\",\"auto_lock_seconds\":900,\"auto_lock_policy\":\"15m\"}");
  EXPECT_EQ(core->generation, 1u);
  core->security_status();
  EXPECT_EQ(core->generation, 2u);
  EXPECT_EQ(core->last_send_rejection, 255);
}

TEST_F(SessionTest, LockoutGrowsWithFailuresAndEndsAtTheExactInstant) {
  const std::string id = store_wallet();
  // Pairs of failure count and lockout in seconds: the square of the count, capped at 100. Ten
  // failures give 100 and eleven still give 100, not 121.
  const std::pair<int, int> expected[] = {{1, 1}, {2, 4}, {3, 9}, {4, 16}, {5, 25},
                                          {6, 36}, {7, 49}, {8, 64}, {9, 81}, {10, 100}, {11, 100}};
  for (const auto& [failures, seconds] : expected) {
    // Gets as far as the password check only because the lockout of the round before ended at this
    // very instant. Were it still held, the error would be SecurityHold and the count would not
    // move.
    auto wrong = core->unlock_wallet(id, Secret::copy_of(std::string_view("Wrong-password-1")));
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().is(K::VaultAuthenticationFailed));
    EXPECT_EQ(core->lock_policy().failed_unlocks, failures);
    // One millisecond short of the end, even the right password is refused.
    advance(std::chrono::seconds(seconds) - 1ms);
    auto held = core->unlock_wallet(id, Secret::copy_of(kPassword));
    ASSERT_FALSE(held);
    EXPECT_TRUE(held.error().is(K::SecurityHold)) << failures;
    EXPECT_EQ(core->lock_policy().failed_unlocks, failures);  // a refusal counts nothing
    advance(1ms);  // exactly at the end of the lockout
  }
  auto ok = core->unlock_wallet(id, Secret::copy_of(kPassword));
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  EXPECT_EQ(core->security_status().state, "UNLOCKED");
}

// Guessing one wallet's password keeps escalating whatever the page does in between: neither
// the right password of another wallet nor a wallet the page makes and commits itself resets the
// count. Only the right password of the guessed wallet does.
TEST_F(SessionTest, OnlyTheGuessedWalletsPasswordEndsTheEscalation) {
  struct Interlude {
    const char* name;
    std::function<void(const std::string& other)> run;
  };
  // Each entry ends with a wallet opened or committed successfully, which is the event that must
  // not clear the count of another wallet.
  const Interlude interludes[] = {
      {"unlock of another wallet",
       [&](const std::string& other) {
         auto ok = core->unlock_wallet(other, Secret::copy_of(kPassword));
         ASSERT_TRUE(ok) << ok.error().message();
       }},
      {"commit of a new wallet",
       [&](const std::string&) {
         auto staged = core->prepare_wallet_creation(Secret::copy_of(kPassword), "Throw-away");
         ASSERT_TRUE(staged) << staged.error().message();
         std::vector<std::uint64_t> positions;
         std::vector<Secret> words;
         // The asked positions count from 1 while the word list counts from 0, so position 1 is
         // answered with recovery_words[0].
         for (std::uint32_t p : staged->verification_indices) {
           positions.push_back(p);
           words.push_back(Secret::copy_of(staged->recovery_words[p - 1].view()));
         }
         auto committed = core->verify_recovery_words(staged->wallet.wallet_id, positions, std::move(words));
         ASSERT_TRUE(committed) << committed.error().message();
         EXPECT_EQ(core->security_status().state, "UNLOCKED");
       }},
  };
  for (const Interlude& interlude : interludes) {
    SCOPED_TRACE(interlude.name);
    // gtest runs these two once per test, so they are called by hand to give each round a new core
    // and store. Both rounds store the same two phrases and count failures from zero.
    TearDown();
    SetUp();
    // The two passwords differ, so kPassword is a wrong guess for the target and the right
    // password for the other wallet.
    const std::string target = store_wallet(kAbandonPhrase, "Target-password-1");
    const std::string other = store_wallet(kZooPhrase, kPassword);
    for (int failures = 1; failures <= 5; ++failures) {
      ASSERT_TRUE(core->unlock_wallet(target, Secret::copy_of(kPassword)).error().is(K::VaultAuthenticationFailed));
      // Waits out exactly the lockout just earned (1, 4, 9, 16, then 25 seconds), so that the next
      // guess is judged and not held.
      advance(std::chrono::seconds(failures * failures));
    }
    interlude.run(other);
    EXPECT_EQ(core->lock_policy().failed_unlocks, 5);
    // The sixth guess carries on from five and earns 36 seconds. Had the interlude reset the
    // count, this would be failure one with a one-second lockout.
    ASSERT_TRUE(core->unlock_wallet(target, Secret::copy_of(kPassword)).error().is(K::VaultAuthenticationFailed));
    EXPECT_EQ(core->lock_policy().failed_unlocks, 6);
    advance(36s - 1ms);
    EXPECT_TRUE(core->unlock_wallet(target, Secret::copy_of(std::string_view("Target-password-1"))).error().is(K::SecurityHold));
    advance(1ms);
    auto right = core->unlock_wallet(target, Secret::copy_of(std::string_view("Target-password-1")));
    ASSERT_TRUE(right) << right.error().message();
    EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  }
}

TEST_F(SessionTest, OnlyAWrongPasswordCountsAsAFailure) {
  // No such wallet is stored, so there is no password to get wrong and the count stays at zero.
  auto unknown = core->unlock_wallet("00000000000000000000000000000000", Secret::copy_of(kPassword));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  const std::string id = store_wallet();
  ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));
  // A blank password gets the same error kind as a wrong one but is not counted, so the error kind
  // alone does not tell whether a failure was recorded.
  auto blank = core->fresh_signing_wallet(Secret::copy_of(std::string_view("   ")));
  ASSERT_FALSE(blank);
  EXPECT_TRUE(blank.error().is(K::VaultAuthenticationFailed));
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  // Asking for the password again while the wallet is open shares the unlock counter, so it offers
  // no uncounted way to guess.
  auto wrong = core->fresh_signing_wallet(Secret::copy_of(std::string_view("Wrong-password-1")));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
  EXPECT_TRUE(core->has_current_wallet());  // still unlocked
}

TEST_F(SessionTest, IdleLimitAtTheExactSecondAndWipeAtTheNextPass) {
  const std::string id = unlocked_wallet();
  advance(899s);
  EXPECT_TRUE(core->bind_server_wallet(id, "0123abcd-0123-4567-89ab-ABCDEF012345"));  // guarded: no refresh
  // Makes 900 seconds since the unlock, because the call at 899 did not restart the clock. The
  // limit itself already counts as expired.
  advance(1s);
  auto late = core->bind_server_wallet(id, "0123abcd-0123-4567-89ab-ABCDEF012345");
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().is(K::WalletLocked));
  EXPECT_TRUE(core->lock_policy().idle_locked);
  EXPECT_TRUE(core->has_current_wallet());  // wiped at the next pass, not here
  // Returns true for the one pass that finds the session expired, and false afterwards, so the
  // monitor reports a lock once.
  EXPECT_TRUE(core->enforce_idle_lock());
  EXPECT_FALSE(core->has_current_wallet());
  EXPECT_FALSE(core->enforce_idle_lock());
  EXPECT_EQ(core->active_wallet_id(), id);           // the selection survives
  EXPECT_TRUE(core->server_wallet_id().has_value());  // and so does the binding
}

TEST_F(SessionTest, StatusWipesAnIdleSessionButTheMonitorStillReportsIt) {
  unlocked_wallet();
  advance(900s);
  EXPECT_EQ(core->security_status().state, "LOCKED");
  EXPECT_FALSE(core->has_current_wallet());
  // The status call already wiped the wallet, yet the monitor's next pass still returns true.
  // Without that, a lock first noticed by a status call would never be reported by the monitor.
  EXPECT_TRUE(core->enforce_idle_lock());
  EXPECT_FALSE(core->enforce_idle_lock());
}

TEST_F(SessionTest, HeartbeatRestartsTheIdleClockButDoesNotRescueAnExpiredSession) {
  unlocked_wallet();
  advance(800s);
  core->activity_heartbeat();
  // That is 1600 seconds after the unlock but only 800 after the heartbeat, so the session is
  // still open.
  advance(800s);
  EXPECT_EQ(core->security_status().state, "UNLOCKED");
  // Brings the time since the heartbeat to 901 seconds. The status call in between did not restart
  // the clock, or these 101 seconds would not reach the limit.
  advance(101s);
  core->activity_heartbeat();
  EXPECT_TRUE(core->lock_policy().idle_locked);
  EXPECT_TRUE(core->enforce_idle_lock());
}

TEST_F(SessionTest, LockHoldAndStatusWipeTheSessionButKeepSelectionBindingAndCounter) {
  const std::string id = unlocked_wallet();
  ASSERT_TRUE(core->bind_server_wallet(id, "0123abcd-0123-4567-89ab-abcdef012345"));
  // Leaves one failure on the counter while the wallet stays open, so the test can show that the
  // hold does not clear it.
  ASSERT_FALSE(core->unlock_wallet(id, Secret::copy_of(std::string_view("Wrong-password-1"))));
  const auto before = core->generation;
  core->security_event_lock();
  EXPECT_EQ(core->generation, before + 1);
  EXPECT_EQ(core->security_status().state, "SECURITY_HOLD");
  EXPECT_FALSE(core->has_current_wallet());
  EXPECT_EQ(core->active_wallet_id(), id);
  EXPECT_TRUE(core->server_wallet_id().has_value());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
  // During a hold the refusal is SecurityHold, while after a plain lock it is WalletLocked, as the
  // last check shows.
  auto guarded = core->set_auto_lock_policy(AutoLockPolicy::OneHour);
  ASSERT_FALSE(guarded);
  EXPECT_TRUE(guarded.error().is(K::SecurityHold));
  // An explicit lock turns the hold into an ordinary locked state.
  core->lock_wallet();
  EXPECT_EQ(core->security_status().state, "LOCKED");
  auto info = core->public_wallet_info();
  ASSERT_FALSE(info);
  EXPECT_TRUE(info.error().is(K::WalletLocked));
}

TEST_F(SessionTest, UnlockDuringAHoldEndsItOnlyWithTheRightPassword) {
  const std::string id = store_wallet();
  core->security_event_lock();
  ASSERT_FALSE(core->unlock_wallet(id, Secret::copy_of(std::string_view("Wrong-password-1"))));
  EXPECT_EQ(core->lock_policy().state, LockState::SecurityHold);
  // Passes the one-second lockout of the first failure. The hold itself does not run out with
  // time; the right password ends it.
  advance(1s);
  ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));
  EXPECT_EQ(core->lock_policy().state, LockState::Unlocked);
}

TEST_F(SessionTest, StoredNeverReloadsAsFifteenMinutesAndLocalNeverIsRefused) {
  const std::string id = store_wallet();
  // Written straight to the store, because the core refuses Never when asked to set it.
  ASSERT_TRUE(store().set_auto_lock_policy(id, AutoLockPolicy::Never));
  ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::FifteenMinutes);
  auto never = core->set_auto_lock_policy(AutoLockPolicy::Never);
  ASSERT_FALSE(never);
  EXPECT_TRUE(never.error().is(K::InvalidSigningRequest));
  ASSERT_TRUE(core->set_auto_lock_policy(AutoLockPolicy::ThirtyMinutes));
  EXPECT_EQ(*store().auto_lock_policy(id), AutoLockPolicy::ThirtyMinutes);
  // Switching locks the session even when the wallet is already the selected one, and the policy
  // saved before still applies.
  ASSERT_TRUE(core->switch_wallet(id));
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::ThirtyMinutes);
  EXPECT_EQ(core->lock_policy().state, LockState::Locked);
}

TEST_F(SessionTest, SwitchToAnUnknownWalletChangesNothing) {
  const std::string id = unlocked_wallet();
  // A well-formed id that is not stored. The lookup has to come before any wipe, or a mistyped id
  // would close the open wallet.
  auto r = core->switch_wallet("ffffffffffffffffffffffffffffffff");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(K::WalletNotFound));
  EXPECT_TRUE(core->has_current_wallet());
  EXPECT_EQ(core->active_wallet_id(), id);
}

TEST_F(SessionTest, BindingNeedsTheSelectedWalletAndAThirtySixCharacterHexId) {
  const std::string id = unlocked_wallet();
  struct Case {
    std::string local;
    std::string server;
    bool ok;
  };
  // The id must be 36 characters, each a hex digit or a dash; where the dashes stand is not
  // checked. Rows three and four have 35 and 37 characters, and row five has the right length but
  // ends in g. The accepted rows come first, because the refused ones check that the second
  // binding is still in place.
  const Case cases[] = {
      {id, "------------------------------------", true},
      {id, "0123456789abcdefABCDEF--------------", true},
      {id, "0123456789abcdefABCDEF-------------", false},
      {id, "0123456789abcdefABCDEF---------------", false},
      {id, "0123456789abcdefABCDEF-------------g", false},
      {"ffffffffffffffffffffffffffffffff", "0123456789abcdefABCDEF--------------", false},
  };
  for (const auto& c : cases) {
    auto r = core->bind_server_wallet(c.local, c.server);
    EXPECT_EQ(r.has_value(), c.ok) << c.server;
    if (!c.ok) {
      EXPECT_TRUE(r.error().is(K::InvalidSigningRequest));
      EXPECT_EQ(core->server_wallet_id(), "0123456789abcdefABCDEF--------------");  // the earlier binding stays
    }
  }
}

TEST_F(SessionTest, WatchOnlyImportSelectsAndLocksAndIsShownWhileLocked) {
  unlocked_wallet();
  // The tb1 prefix is shared by testnet and signet, so the network is passed along with the
  // address.
  auto record = core->import_watch_only("tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", "address", "signet", "Watch");
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_FALSE(core->has_current_wallet());
  EXPECT_EQ(core->lock_policy().state, LockState::Locked);
  // A locked signing wallet answers this call with WalletLocked, but a watch-only one is shown,
  // since it has no secret to unlock.
  auto shown = core->public_wallet_info();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->wallet_id, record->wallet_id);
  // An empty Secret is enough to remove a watch-only wallet. Removing the selected wallet also
  // clears the selection.
  ASSERT_TRUE(core->remove_wallet(record->wallet_id, Secret()));
  EXPECT_FALSE(core->active_wallet_id().has_value());
}

}  // namespace
}  // namespace velmorant::testing
