// The keyring items of vault entries: deleted with their wallet, with a replaced entry, after a
// failed write, and (at start) after a write that was killed; never while an entry names them.
#include <gtest/gtest.h>

#include "unit/vault/vault_test_support.hpp"
#include "vault/vault_cipher.hpp"
#include "vault/vault_key_items.hpp"

namespace velmorant {
namespace {

using vault_test::make_wallet;
using vault_test::password;
using Step = vault_test::FailingFileSystem::Step;

struct VaultKeyItems : ::testing::Test, vault_test::StoreFixture {
  std::size_t items() const { return protection.keychain->item_count(); }
  bool listed_file() const { return std::filesystem::exists(vault::pending_key_items_path(vault_path)); }
  std::vector<vault::KeyItem> listed() const { return *vault::read_pending_key_items(vault_path); }
  Wallet verified_wallet() {
    Wallet w = make_wallet();
    w.public_info.backup_verified = true;
    return w;
  }
  // What a save killed between its keyring item and its vault write leaves: the item, listed.
  vault::KeyItem interrupted_save(const Wallet& wallet) {
    auto entry = vault::encrypt(wallet, password(), *protection.provider);
    EXPECT_TRUE(entry);
    vault::KeyItem item{entry->wallet_id, *entry->os_protected_key};
    auto pending = listed();
    pending.push_back(item);
    EXPECT_TRUE(vault::write_pending_key_items(vault_path, pending));
    return item;
  }
};

TEST_F(VaultKeyItems, RemovingAWalletDeletesItsItemOnly) {
  const Wallet kept = verified_wallet();
  const Wallet removed = verified_wallet();
  ASSERT_TRUE(store.save_restored_wallet(kept, password()));
  ASSERT_TRUE(store.save_restored_wallet(removed, password()));
  ASSERT_EQ(items(), 2u);
  EXPECT_FALSE(listed_file());

  ASSERT_TRUE(store.remove_wallet(removed.public_info.wallet_id, password()));
  EXPECT_EQ(items(), 1u);
  EXPECT_TRUE(store.unlock(kept.public_info.wallet_id, password()));
  EXPECT_FALSE(listed_file());

  // A watch-only wallet holds no item: removing it asks the keyring nothing.
  ASSERT_TRUE(store.save_watch_only(vault_test::watch_only_record("tb1qkeys")));
  protection.keychain->reset_calls();
  ASSERT_TRUE(store.remove_wallet(vault_test::watch_only_record("tb1qkeys").wallet_id, password("")));
  EXPECT_EQ(protection.keychain->calls().total(), 0u);
  EXPECT_EQ(items(), 1u);
}

// A write that fails before the file is replaced deletes the new item and leaves the file as it
// was; one that fails after (the directory flush) keeps it, since the file names it.
TEST_F(VaultKeyItems, AFailedWriteDeletesTheNewItemOnlyWhenTheFileDoesNotNameIt) {
  const Wallet first = verified_wallet();
  ASSERT_TRUE(store.save_restored_wallet(first, password()));
  const std::string before = file_text();
  for (Step step : {Step::WriteFile, Step::FlushFile, Step::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    file_system->fail_at = step;
    EXPECT_FALSE(store.save_restored_wallet(verified_wallet(), password()));
    file_system->fail_at = Step::None;
    EXPECT_EQ(items(), 1u);
    EXPECT_EQ(file_text(), before);
    EXPECT_FALSE(listed_file());
  }
  file_system->fail_at = Step::FlushDirectory;
  const Wallet second = verified_wallet();
  EXPECT_FALSE(store.save_restored_wallet(second, password()));
  file_system->fail_at = Step::None;
  EXPECT_EQ(items(), 2u);
  EXPECT_TRUE(store.unlock(second.public_info.wallet_id, password()));
  EXPECT_FALSE(listed_file());
}

// At start, the items of interrupted saves that no entry names are deleted. An item an entry
// names stays even when listed, and an item that was never listed (another data folder's
// vault may name it) is never touched.
TEST_F(VaultKeyItems, StartDeletesTheListedItemsOfInterruptedSaves) {
  const Wallet stored = verified_wallet();
  ASSERT_TRUE(store.save_restored_wallet(stored, password()));
  const auto stored_item = vault::key_items_of(*store.load()).front();
  const Wallet foreign = verified_wallet();
  ASSERT_TRUE(vault::encrypt(foreign, password(), *protection.provider));  // not listed
  interrupted_save(verified_wallet());
  interrupted_save(verified_wallet());
  auto pending = listed();
  pending.push_back(stored_item);
  ASSERT_TRUE(vault::write_pending_key_items(vault_path, pending));
  ASSERT_EQ(items(), 4u);

  store.tidy_key_items();
  EXPECT_EQ(items(), 2u);
  EXPECT_TRUE(store.unlock(stored.public_info.wallet_id, password()));
  EXPECT_FALSE(listed_file());

  // Nothing listed: the keyring is not asked.
  protection.keychain->reset_calls();
  store.tidy_key_items();
  EXPECT_EQ(protection.keychain->calls().total(), 0u);
}

TEST_F(VaultKeyItems, AnUnreadableVaultOrAFailingKeyringDeletesNothing) {
  ASSERT_TRUE(store.save_restored_wallet(verified_wallet(), password()));
  const std::string good = file_text();
  const vault::KeyItem orphan = interrupted_save(verified_wallet());

  vault_test::write_text(vault_path, "{ not a vault");
  store.tidy_key_items();
  EXPECT_EQ(items(), 2u);
  EXPECT_EQ(listed(), std::vector<vault::KeyItem>{orphan});

  vault_test::write_text(vault_path, good);
  auto faults = protection.keychain->faults();
  faults.delete_status = keychain::status::not_available;
  protection.keychain->set_faults(faults);
  store.tidy_key_items();
  EXPECT_EQ(items(), 2u);
  EXPECT_EQ(listed(), std::vector<vault::KeyItem>{orphan});  // tried again at the next start

  protection.keychain->set_faults({});
  store.tidy_key_items();
  EXPECT_EQ(items(), 1u);
  EXPECT_FALSE(listed_file());
}

// A failed deletion after a removal keeps the old item listed, and it goes at the next start.
TEST_F(VaultKeyItems, AnItemWhoseDeletionFailedStaysListed) {
  const Wallet wallet = verified_wallet();
  ASSERT_TRUE(store.save_restored_wallet(wallet, password()));
  auto faults = protection.keychain->faults();
  faults.delete_status = keychain::status::interaction_not_allowed;
  protection.keychain->set_faults(faults);
  ASSERT_TRUE(store.remove_wallet(wallet.public_info.wallet_id, password()));
  EXPECT_EQ(items(), 1u);
  EXPECT_EQ(listed().size(), 1u);
  protection.keychain->set_faults({});
  store.tidy_key_items();
  EXPECT_EQ(items(), 0u);
  EXPECT_FALSE(listed_file());
}

// The list holds only well-formed lines; anything else in it is skipped, never acted on.
TEST_F(VaultKeyItems, TheListReadsOnlyItemLines) {
  const std::string id(32, 'a');
  const std::string handle = codec::base64_encode(Bytes(38, 7));
  vault_test::write_text(vault::pending_key_items_path(vault_path),
                         id + " " + handle + "\n" + id + " " + handle + "\n" + "garbage\n" + id + " short\n" +
                             std::string(31, 'a') + " " + handle + "\n" + id + "  " + handle + "\n");
  auto read = vault::read_pending_key_items(vault_path);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<vault::KeyItem>{{id, handle}}));
}

}  // namespace
}  // namespace velmorant
