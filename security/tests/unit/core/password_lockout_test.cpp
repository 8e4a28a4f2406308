// Every password check of the session counts toward the unlock lockout and honours it: the
// wallet removal, the backup and recovery-package exports and the passphrase migration, like unlock.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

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

// A user with two wallets who mistypes each once and then unlocks each is back to a 1 s lockout
// at the next typo: each wallet's right password ends the failures against it, never those
// against the other, and a re-check of the open wallet's password counts against that wallet.
TEST_F(PasswordLockout, EachWalletsRightPasswordEndsItsOwnFailures) {
  const std::string a = store_wallet(kAbandonPhrase);
  const std::string b = store_wallet(kZooPhrase);
  const auto held_for = [&](std::chrono::milliseconds expected) {
    advance(expected - 1ms);
    EXPECT_TRUE(core->lock_policy().lockout_active(clock.monotonic));
    advance(1ms);
    EXPECT_FALSE(core->lock_policy().lockout_active(clock.monotonic));
  };
  ASSERT_FALSE(core->unlock_wallet(a, Secret::copy_of(kWrong)));
  held_for(1s);
  ASSERT_FALSE(core->unlock_wallet(b, Secret::copy_of(kWrong)));
  held_for(1s);  // B's first failure, however many A has
  ASSERT_FALSE(core->unlock_wallet(a, Secret::copy_of(kWrong)));
  held_for(4s);  // A's second

  ASSERT_TRUE(core->unlock_wallet(a, Secret::copy_of(kPassword)));
  EXPECT_EQ(core->lock_policy().failures_against(a), 0);
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);  // B's failure stands
  auto retyped = core->export_recovery_package(Secret::copy_of(kWrong));
  ASSERT_FALSE(retyped);
  EXPECT_TRUE(retyped.error().is(K::VaultAuthenticationFailed));
  EXPECT_EQ(core->lock_policy().failures_against(a), 1);
  held_for(1s);

  ASSERT_TRUE(core->unlock_wallet(b, Secret::copy_of(kPassword)));
  EXPECT_EQ(core->lock_policy().failures_against(b), 0);
  ASSERT_TRUE(core->unlock_wallet(a, Secret::copy_of(kPassword)));
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  ASSERT_FALSE(core->unlock_wallet(a, Secret::copy_of(kWrong)));
  held_for(1s);
}

// A wallet whose record in the vault file was edited (here its transaction key swapped for
// another wallet's) opens with the right password but does not match its secrets: it is a
// damaged record, answered as such, counted nowhere, and the file is kept as it is. A wrong
// password for it is still a wrong password.
TEST_F(PasswordLockout, ADamagedRecordIsNotAWrongPassword) {
  const std::string id = store_wallet(kAbandonPhrase);
  const std::string other = store_wallet(kZooPhrase);
  const auto records = store().list_public();
  ASSERT_TRUE(records && records->size() == 2);
  const std::string mine = (*records)[0].transaction_public_key;
  const std::string theirs = (*records)[1].transaction_public_key;
  const auto read_file = [&] {
    std::ifstream in(vault_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string text = read_file();
  const auto at = text.find("\"" + mine + "\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 1, mine.size(), theirs);
  {
    std::ofstream out(vault_path, std::ios::binary | std::ios::trunc);
    out << text;
  }

  for (int attempt = 0; attempt < 3; ++attempt) {
    auto unlocked = core->unlock_wallet(id, Secret::copy_of(kPassword));
    ASSERT_FALSE(unlocked);
    EXPECT_EQ(unlocked.error().message(), "vault format is unsupported");
    auto removed = core->remove_wallet(id, Secret::copy_of(kPassword));
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(), "vault format is unsupported");
  }
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  EXPECT_FALSE(core->lock_policy().lockout_active(clock.monotonic));
  EXPECT_EQ(read_file(), text);
  EXPECT_TRUE(core->unlock_wallet(other, Secret::copy_of(kPassword)));

  EXPECT_TRUE(core->unlock_wallet(id, Secret::copy_of(kWrong)).error().is(K::VaultAuthenticationFailed));
  EXPECT_EQ(core->lock_policy().failures_against(id), 1);
  EXPECT_EQ(read_file(), text);
}

// A wallet whose keyring item was deleted (by hand, in a keyring manager) while the keyring
// works for the other wallets is told so, with the way back; nothing counts.
TEST_F(PasswordLockout, AWalletWhoseKeyringItemIsGoneSaysSo) {
  const std::string gone = store_wallet(kAbandonPhrase);
  const std::string other = store_wallet(kZooPhrase);
  const auto file = store().load();
  ASSERT_TRUE(file && file->wallets.size() == 2 && file->wallets[0].os_protected_key);
  const auto handle = codec::base64_decode(*file->wallets[0].os_protected_key);
  ASSERT_TRUE(handle && handle->size() == 38);
  const std::string random_part = codec::hex_encode(ByteView(*handle).subspan(6));
  ASSERT_EQ(protection.keychain->erase_items_if([&](const auto& item) { return item.account.ends_with(random_part); }),
            1u);

  for (int attempt = 0; attempt < 2; ++attempt) {
    auto refused = core->unlock_wallet(gone, Secret::copy_of(kPassword));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "this wallet's key is missing from the operating-system keyring; restore the wallet from its recovery words");
  }
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  EXPECT_FALSE(core->lock_policy().lockout_active(clock.monotonic));
  EXPECT_TRUE(core->unlock_wallet(other, Secret::copy_of(kPassword)));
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
