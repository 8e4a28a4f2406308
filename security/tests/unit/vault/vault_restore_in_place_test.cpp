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

  // Whether a keyring item is the one of the middle wallet (its account begins with the digest
  // of the wallet id, its context).
  bool is_savings_item(const testing::InMemoryKeychain::Item& item) const {
    return item.account.starts_with(codec::hex_encode(hash::sha256(as_bytes(id))) + ":");
  }
  // Moves the middle wallet's item into another keyring (made when missing), as a user does who
  // makes another keyring the default, or whose password manager opens another database.
  void move_item_to(std::string_view keyring) {
    protection.keychain->add_collection(keyring);
    ASSERT_EQ(protection.keychain->move_items_if([&](const auto& item) { return is_savings_item(item); }, keyring),
              1u);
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

// An item the default keyring does not hold but another keyring does is not missing: unlock says
// where it is, and a restore in place is refused as for a present item, from the words and from
// a backup. Only in a locked keyring, it reads as the locked keyring it is. Once the keyring is
// reachable again, the wallet opens with its old password.
TEST_F(VaultRestoreInPlace, AnItemInAnotherKeyringIsNotMissing) {
  struct Case {
    const char* where;
    bool locked;
    SecurityError unlock_error;
    std::string text;
  };
  const Case cases[] = {
      {"another keyring", false, SecurityError::wallet_key_in_other_keyring(),
       "this wallet's key is in a keyring other than the default one; make that keyring the default again to open "
       "the wallet"},
      {"a locked keyring", true,
       SecurityError::os_protection_unavailable(keychain::status::interaction_not_allowed,
                                                std::string(keyring_reason::in_locked_other_keyring)),
       "local operating-system protection is unavailable: the key is in a locked keyring other than the default one"},
  };
  const std::string before = file_text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    move_item_to("work");
    protection.keychain->set_collection_locked("work", c.locked);
    const auto unlocked = store.unlock(id, password());
    EXPECT_EQ(error_of(unlocked), c.unlock_error);
    EXPECT_EQ(error_of(unlocked).message(), c.text);
    EXPECT_EQ(error_of(store.check_restorable(id)), SecurityError::portable_backup_exists());
    EXPECT_EQ(error_of(store.restore_wallet(wallet_of(kPhrase, "Again"), password(kNewPassword))),
              SecurityError::portable_backup_exists());
    EXPECT_EQ(error_of(store.import_portable_backup(backup, password("the backup password"), password(kNewPassword),
                                                    "Again")),
              SecurityError::portable_backup_exists());
    EXPECT_EQ(file_text(), before);
    EXPECT_EQ(protection.keychain->item_count(), 3u) << "no item added or deleted";
    EXPECT_EQ(protection.keychain->items_in("work").size(), 1u);

    protection.keychain->set_collection_locked("work", false);
    move_item_to(testing::InMemoryKeychain::kLogin);
    EXPECT_TRUE(store.unlock(id, password()));
  }

  // Made the default, the other keyring opens the wallet where it is.
  move_item_to("work");
  protection.keychain->set_default_collection("work");
  EXPECT_TRUE(store.unlock(id, password()));
  EXPECT_EQ(error_of(store.check_restorable(id)), SecurityError::portable_backup_exists());
}

// The user's case: a wallet with a contact book whose item is only hidden in another keyring is
// not restored over; with the item back, the old password opens it, the device key is the old
// one and the contact is still there.
TEST_F(VaultRestoreInPlace, AHiddenItemLosesNothing) {
  const std::string server_wallet = "5f0c2a9e-1b3d-4c6f-8a2b-9d0e1f2a3b4c";
  const std::string contact =
      R"([{"id":"123e4567-e89b-12d3-a456-000000000001","name":"Ann","privateAddress":"",)"
      R"("bitcoinAddress":"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","network":"mainnet"}])";
  auto before = store.unlock(id, password());
  ASSERT_TRUE(before) << before.error().message();
  const std::string device_key = before->public_info.device_public_key;
  auto written = store.write_local_contacts(*before, server_wallet, std::nullopt, Secret::copy_of(contact));
  ASSERT_TRUE(written) << contacts_store::answer_text(written.error());
  const std::string book(written->view());

  move_item_to("work");
  EXPECT_EQ(error_of(store.unlock(id, password())), SecurityError::wallet_key_in_other_keyring());
  EXPECT_EQ(error_of(store.check_restorable(id)), SecurityError::portable_backup_exists());
  EXPECT_EQ(error_of(store.restore_wallet(wallet_of(kPhrase, "Again"), password(kNewPassword))),
            SecurityError::portable_backup_exists());
  move_item_to(testing::InMemoryKeychain::kLogin);

  auto after = store.unlock(id, password());
  ASSERT_TRUE(after) << after.error().message();
  EXPECT_EQ(after->public_info.device_public_key, device_key);
  EXPECT_TRUE(constant_time_equal(after->private_wallet.device_key.seed(), before->private_wallet.device_key.seed()));
  auto read = store.read_local_contacts(*after, server_wallet);
  ASSERT_TRUE(read) << contacts_store::answer_text(read.error());
  EXPECT_EQ(read->view(), book);
  EXPECT_NE(std::string(read->view()).find(R"("name":"Ann")"), std::string::npos);
}

}  // namespace
}  // namespace velmorant
