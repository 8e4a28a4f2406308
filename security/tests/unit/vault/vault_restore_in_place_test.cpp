// A stored wallet whose keyring item is gone is restored in its place from its recovery words or
// a backup; one whose item is there, or cannot be asked about, is still refused.
#include <gtest/gtest.h>

#include "unit/vault/vault_test_support.hpp"
#include "vault/portable_backup.hpp"
#include "vault/vault_key_items.hpp"
#include "wallet/keys.hpp"

namespace velmorant {
namespace {

using vault_test::password;
using Kind = SecurityError::Kind;

constexpr std::string_view kPhrase = "legal winner thank year wave sausage worth useful legal winner thank yellow";
constexpr std::string_view kNewPassword = "a new long password 42";

// A wallet of the phrase as a restore makes it: a new device key, its words confirmed.
Wallet wallet_of(std::string_view phrase, std::string_view name) {
  auto wallet = wallet::from_mnemonic_with_passphrase(phrase, "");
  EXPECT_TRUE(wallet);
  wallet->public_info.wallet_name = std::string(name);
  wallet->public_info.backup_verified = true;
  return std::move(*wallet);
}

// The failure of a result; a success is reported as a failure of its own.
template <class T>
SecurityError error_of(const Result<T>& result) {
  return result ? SecurityError::storage("unexpected success") : result.error();
}

struct VaultRestoreInPlace : ::testing::Test, vault_test::StoreFixture {
  // Three wallets; the middle one, "Savings" (its words never confirmed), is the one that loses
  // its keyring item.
  void SetUp() override {
    Wallet savings = wallet_of(kPhrase, "Savings");
    savings.public_info.backup_verified = false;
    id = savings.public_info.wallet_id;
    first_account = savings.public_info.bitcoin_test_account;
    ASSERT_TRUE(store.save_restored_wallet(vault_test::make_wallet(), password()));
    ASSERT_TRUE(store.save_restored_wallet(savings, password()));
    ASSERT_TRUE(store.save_restored_wallet(vault_test::make_wallet(), password()));
    auto unlocked = store.unlock(id, password());
    ASSERT_TRUE(unlocked);
    unlocked->public_info.backup_verified = true;  // a backup is exported only once the words are confirmed
    auto text = store.export_portable_backup(*unlocked, password("the backup password"));
    ASSERT_TRUE(text) << text.error().message();
    backup = *text;
  }

  void lose_item() {
    const auto file = store.load();
    const auto handle = codec::base64_decode(*file->wallets[1].os_protected_key);
    ASSERT_TRUE(protection.provider->forget_key(*handle, id));
  }

  std::string id;
  std::string first_account;
  std::string backup;
};

TEST_F(VaultRestoreInPlace, APresentLockedOrUnreachableItemKeepsTheRefusal) {
  const std::string before = file_text();
  const auto refused = [&](const char* why) {
    SCOPED_TRACE(why);
    EXPECT_EQ(error_of(store.check_restorable(id)), SecurityError::portable_backup_exists());
    EXPECT_EQ(error_of(store.restore_wallet(wallet_of(kPhrase, "Again"), password(kNewPassword))),
              SecurityError::portable_backup_exists());
    EXPECT_EQ(error_of(store.import_portable_backup(backup, password("the backup password"), password(kNewPassword),
                                                    "Again")),
              SecurityError::portable_backup_exists());
    EXPECT_EQ(file_text(), before);
    EXPECT_EQ(protection.keychain->item_count(), std::size_t{3} - (std::string_view(why) == "present" ? 0 : 1));
  };
  refused("present");
  lose_item();
  protection.keychain->set_locked(true);
  refused("keyring locked");
  protection.keychain->set_locked(false);
  auto faults = protection.keychain->faults();
  faults.copy_default_status = keychain::status::not_available;
  protection.keychain->set_faults(faults);
  refused("keyring unreachable");
  protection.keychain->set_faults({});
  // Saving a new wallet never replaces a stored one, whatever its item.
  EXPECT_EQ(error_of(store.save_restored_wallet(wallet_of(kPhrase, "Again"), password(kNewPassword))),
            SecurityError::portable_backup_exists());
  EXPECT_EQ(file_text(), before);
  EXPECT_TRUE(store.check_restorable(id));
}

// The words (a new device key) and the backup (the stored device key) both restore the wallet in
// its place under the new password: same place, id and name, same Bitcoin account, one item.
TEST_F(VaultRestoreInPlace, WordsOrABackupRestoreTheWalletInItsPlace) {
  for (const bool from_backup : {false, true}) {
    SCOPED_TRACE(from_backup ? "backup" : "words");
    lose_item();
    EXPECT_EQ(error_of(store.unlock(id, password())), SecurityError::wallet_key_missing());
    const VaultFile before = *store.load();
    const Secret new_password = password(from_backup ? "yet another long password" : kNewPassword);

    Result<PublicWalletInfo> restored = [&]() -> Result<PublicWalletInfo> {
      if (!from_backup) return store.restore_wallet(wallet_of(kPhrase, "Typed Name"), new_password);
      auto imported = store.import_portable_backup(backup, password("the backup password"), new_password, "Typed Name");
      if (!imported) return fail(imported.error());
      return imported->public_info;
    }();
    ASSERT_TRUE(restored) << restored.error().message();
    EXPECT_EQ(restored->wallet_id, id);
    EXPECT_EQ(restored->wallet_name, "Savings");
    EXPECT_TRUE(restored->backup_verified);
    EXPECT_EQ(restored->bitcoin_test_account, first_account);

    const VaultFile after = *store.load();
    ASSERT_EQ(after.wallets.size(), 3u);
    EXPECT_EQ(after.wallets[0], before.wallets[0]);
    EXPECT_EQ(after.wallets[2], before.wallets[2]);
    EXPECT_EQ(after.wallets[1].public_info, *restored);
    EXPECT_NE(after.wallets[1].os_protected_key, before.wallets[1].os_protected_key);
    EXPECT_EQ(protection.keychain->item_count(), 3u);
    EXPECT_FALSE(std::filesystem::exists(vault::pending_key_items_path(vault_path)));

    EXPECT_EQ(error_of(store.unlock(id, password())), SecurityError::vault_authentication_failed());
    auto unlocked = store.unlock(id, new_password);
    ASSERT_TRUE(unlocked) << unlocked.error().message();
    EXPECT_EQ(unlocked->public_info.bitcoin_test_account, first_account);
    EXPECT_EQ(store.list_public()->at(1).wallet_name, "Savings");
    // Restored, its item is there again: the refusal is back.
    EXPECT_EQ(error_of(store.check_restorable(id)), SecurityError::portable_backup_exists());
  }
}

}  // namespace
}  // namespace velmorant
