// Every password check of the session counts toward the unlock lockout and honours it: the
// wallet removal, the backup and recovery-package exports and the passphrase migration, like unlock.
#include <gtest/gtest.h>

#include <functional>

#include "unit/core/core_fixture.hpp"

namespace velmorant::testing {
namespace {

using namespace std::chrono_literals;
using K = SecurityError::Kind;

constexpr std::string_view kWrong = "not the password at all";

struct Route {
  std::string name;
  // Runs the command with the password against the unlocked wallet `id`.
  std::function<Result<void>(ipc::CoreState&, const std::string& id, std::string_view password)> call;
};

template <typename T>
Result<void> drop(Result<T> r) {
  if (!r) return std::unexpected(r.error());
  return {};
}

std::vector<Route> routes() {
  return {
      {"remove_wallet",
       [](ipc::CoreState& core, const std::string& id, std::string_view password) {
         return core.remove_wallet(id, Secret::copy_of(password));
       }},
      {"export_recovery_package",
       [](ipc::CoreState& core, const std::string&, std::string_view password) {
         return drop(core.export_recovery_package(Secret::copy_of(password)));
       }},
      {"export_portable_backup",
       [](ipc::CoreState& core, const std::string&, std::string_view password) {
         return drop(core.export_portable_backup(Secret::copy_of(std::string_view("a long backup password 7")),
                                                 Secret::copy_of(password)));
       }},
      {"migrate_bip39_passphrase",
       [](ipc::CoreState& core, const std::string&, std::string_view password) {
         return drop(core.migrate_bip39_passphrase(Secret::copy_of(std::string_view("a passphrase")),
                                                   Secret::copy_of(password)));
       }},
  };
}

class PasswordLockout : public CoreFixture {};

TEST_F(PasswordLockout, WrongPasswordsThroughEachCommandLockUnlockingOut) {
  for (const Route& route : routes()) {
    SCOPED_TRACE(route.name);
    TearDown();
    SetUp();
    const std::string id = unlocked_wallet();

    // Three wrong passwords, each once the lockout of the one before has run out: 1 s, 4 s, 9 s.
    const std::chrono::seconds lockouts[] = {1s, 4s, 9s};
    for (std::uint8_t n = 1; n <= 3; ++n) {
      auto wrong = route.call(*core, id, kWrong);
      ASSERT_FALSE(wrong);
      EXPECT_TRUE(wrong.error().is(K::VaultAuthenticationFailed));
      EXPECT_EQ(core->lock_policy().failed_unlocks, n);
      EXPECT_TRUE(core->lock_policy().lockout_active(clock.monotonic));
      if (n < 3) advance(lockouts[n - 1]);
    }

    // During the lockout even the right password is refused before the vault is asked (it
    // would have succeeded there), through the command and through unlock, and nothing counts.
    for (auto at : {0ms, 8999ms}) {
      advance(at);
      auto refused = route.call(*core, id, kPassword);
      ASSERT_FALSE(refused);
      EXPECT_TRUE(refused.error().is(K::SecurityHold));
      EXPECT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)).error().is(K::SecurityHold));
      EXPECT_EQ(core->lock_policy().failed_unlocks, 3);
    }

    // At the end of the lockout the right password unlocks and the count starts again.
    advance(1ms);
    ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));
    EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  }
}

TEST_F(PasswordLockout, AWrongPassphraseIsNotAWrongPassword) {
  ASSERT_TRUE(core->unlock_wallet(store_legacy_wallet(), Secret::copy_of(kPassword)));

  auto wrong = core->migrate_bip39_passphrase(Secret::copy_of(std::string_view("another passphrase")),
                                              Secret::copy_of(kPassword));
  ASSERT_FALSE(wrong);
  EXPECT_TRUE(wrong.error().is(K::VaultAuthenticationFailed));
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  EXPECT_FALSE(core->lock_policy().lockout_active(clock.monotonic));
}

TEST_F(PasswordLockout, AWatchOnlyWalletIsRemovedDuringALockout) {
  const std::string full = store_wallet();
  ASSERT_FALSE(core->unlock_wallet(full, Secret::copy_of(kWrong)));
  ASSERT_TRUE(core->lock_policy().lockout_active(clock.monotonic));
  auto watch = core->import_watch_only("tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", "address", "signet", "Watch");
  ASSERT_TRUE(watch) << watch.error().message();
  EXPECT_TRUE(core->remove_wallet(watch->wallet_id, Secret()));
  EXPECT_TRUE(core->remove_wallet(full, Secret::copy_of(kPassword)).error().is(K::SecurityHold));
  EXPECT_EQ(store().list_public()->size(), 1u);
}

}  // namespace
}  // namespace velmorant::testing
