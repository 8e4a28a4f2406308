// The keyring items of vault entries: deleted with their wallet, with a replaced entry, after a
// failed write, and (at start) after a write that was killed; never while an entry names them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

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
// was; one that fails after (the directory flush) keeps it, since the file names it, and leaves
// it listed until the next start settles the list.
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
  EXPECT_EQ(listed().size(), 1u);
  store.tidy_key_items();
  EXPECT_EQ(items(), 2u);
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

// At start nothing is deleted on the word of a vault that cannot be read, or that a power loss
// could still take back (its folder not flushed), or while the keyring refuses.
TEST_F(VaultKeyItems, AnUnreadableVaultAFailedFlushOrAFailingKeyringDeletesNothing) {
  ASSERT_TRUE(store.save_restored_wallet(verified_wallet(), password()));
  const std::string good = file_text();
  const vault::KeyItem orphan = interrupted_save(verified_wallet());

  vault_test::write_text(vault_path, "{ not a vault");
  store.tidy_key_items();
  EXPECT_EQ(items(), 2u);
  EXPECT_EQ(listed(), std::vector<vault::KeyItem>{orphan});

  vault_test::write_text(vault_path, good);
  file_system->fail_at = Step::FlushDirectory;
  store.tidy_key_items();
  file_system->fail_at = Step::None;
  EXPECT_EQ(items(), 2u);
  EXPECT_EQ(listed(), std::vector<vault::KeyItem>{orphan});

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

// Whatever stands at the list's name never blocks a wallet for good: an entry of this user's that
// is no readable list is moved aside (kept, never deleted) and a new list begins, for a new
// wallet as for a removal; a link or another user's file is left alone and refused with a text
// that names it and says what to do, before any keyring item is added.
TEST_F(VaultKeyItems, AnUnusableListIsSetAsideAndAForeignOneIsNamed) {
  const auto list = vault::pending_key_items_path(vault_path);
  vault_test::ScratchDir elsewhere;
  const auto target = elsewhere.path() / "target";
  vault_test::write_text(target, "not a list");
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string refusal;  // empty: set aside
  };
  std::vector<Case> cases = {
      {"a directory with contents", [&] { vault_test::write_text(list / "inside", "kept"); }, ""},
      {"an empty directory", [&] { std::filesystem::create_directories(list); }, ""},
      {"an oversized file", [&] { vault_test::write_text(list, "x"); std::filesystem::resize_file(list, 1 << 20); }, ""},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); }, ""},
      {"a link", [&] { std::filesystem::create_symlink(target, list); },
       list.string() + " is a link, not the wallet's own list of pending keyring items; remove the link and try again"},
  };
  if (::geteuid() == 0)  // only root can give a file away
    cases.push_back({"another user's file",
                     [&] {
                       vault_test::write_text(list, "");
                       ASSERT_EQ(::chown(list.c_str(), 65534, 65534), 0);
                     },
                     list.string() + " belongs to another user; move it out of the wallet's data folder and try again"});

  const Wallet kept = verified_wallet();
  ASSERT_TRUE(store.save_restored_wallet(kept, password()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = file_text();
    const std::size_t items_before = items();
    const Wallet added = verified_wallet();
    c.plant();
    protection.keychain->reset_calls();
    auto saved = store.save_restored_wallet(added, password());
    if (!c.refusal.empty()) {
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.error().message(), "storage error: " + c.refusal);
      EXPECT_EQ(file_text(), before);
      EXPECT_EQ(protection.keychain->calls().add_item, 0u) << "refused before any item is added";
      EXPECT_EQ(items(), items_before) << "no item is left";
      EXPECT_EQ(vault_test::read_text(target), "not a list");
      EXPECT_FALSE(store.remove_wallet(kept.public_info.wallet_id, password()));
      EXPECT_EQ(file_text(), before);
      std::filesystem::remove(list);
      continue;
    }
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(list)));
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(vault_path.parent_path()))
      if (entry.path().filename().string().starts_with("velmorant-pending-keys.txt.damaged-"))
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    if (std::string_view(c.what) == "a directory with contents") {
      EXPECT_EQ(vault_test::read_text(aside[0] / "inside"), "kept");
    }
    std::filesystem::remove_all(aside[0]);
    EXPECT_EQ(items(), items_before + 1);

    // A removal goes through as well.
    c.plant();
    ASSERT_TRUE(store.remove_wallet(added.public_info.wallet_id, password()));
    EXPECT_EQ(items(), items_before);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(list)));
    for (const auto& entry : std::filesystem::directory_iterator(vault_path.parent_path()))
      if (entry.path().filename().string().starts_with("velmorant-pending-keys.txt.damaged-"))
        std::filesystem::remove_all(entry.path());
  }
  EXPECT_TRUE(store.unlock(kept.public_info.wallet_id, password()));
}

// At start, what interrupted rewrites of the list left beside it goes, and an unusable list is
// moved aside there too.
TEST_F(VaultKeyItems, StartClearsLeftoverListFilesAndSetsAnUnusableListAside) {
  ASSERT_TRUE(store.save_restored_wallet(verified_wallet(), password()));
  const auto dir = vault_path.parent_path();
  const std::string leftover = "velmorant-pending-keys." + std::string(32, 'a') + ".tmp";
  vault_test::write_text(dir / leftover, "torn");
  vault_test::write_text(dir / "velmorant-pending-keys.notes.tmp", "not ours");
  vault_test::write_text(vault::pending_key_items_path(vault_path) / "inside", "kept");
  store.tidy_key_items();
  const auto names = vault_test::file_names(dir);
  EXPECT_FALSE(names.contains(leftover));
  EXPECT_TRUE(names.contains("velmorant-pending-keys.notes.tmp"));
  EXPECT_FALSE(names.contains("velmorant-pending-keys.txt"));
  EXPECT_EQ(std::ranges::count_if(names, [](const std::string& n) {
              return n.starts_with("velmorant-pending-keys.txt.damaged-");
            }),
            1);
  EXPECT_EQ(items(), 1u);
}

}  // namespace
}  // namespace velmorant
