// A write stopped at any of its steps (a kill, or a power loss that brings the old vault file
// back) never leaves the vault on disk naming a keyring item that is gone, and the next start
// deletes every item the write left behind.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "secure_storage/in_memory_keychain.hpp"
#include "unit/vault/vault_test_support.hpp"
#include "vault/vault_key_items.hpp"
#include "wallet/keys.hpp"

namespace velmorant {
namespace {

using vault_test::password;
using Step = vault_test::FailingFileSystem::Step;

constexpr std::string_view kPhrase = "legal winner thank year wave sausage worth useful legal winner thank yellow";
constexpr std::string_view kOtherPhrase = "letter advice cage absurd amount doctor acoustic avoid letter advice cage above";

// Thrown before a step to model the process ending there: nothing after it runs.
struct Stopped {};

// Passes every call to the in-memory keychain, telling a hook before each item is added or deleted.
class StoppableKeychain final : public keychain::Backend {
 public:
  explicit StoppableKeychain(std::shared_ptr<testing::InMemoryKeychain> inner) : inner_(std::move(inner)) {}
  std::function<void()> before_change;

  keychain::CopyDefaultResult copy_default() override { return inner_->copy_default(); }
  keychain::GetStatusResult get_status(const keychain::KeychainRef& k) override { return inner_->get_status(k); }
  keychain::Status add_item(const keychain::ItemQuery& q) override {
    if (before_change) before_change();
    return inner_->add_item(q);
  }
  keychain::CopyMatchingResult copy_matching(const keychain::ItemQuery& q) override { return inner_->copy_matching(q); }
  keychain::Status delete_items(const keychain::ItemQuery& q) override {
    if (before_change) before_change();
    return inner_->delete_items(q);
  }
  keychain::AllKeychainsResult search_all_keychains(const keychain::ItemQuery& q) override {
    return inner_->search_all_keychains(q);
  }

 private:
  std::shared_ptr<testing::InMemoryKeychain> inner_;
};

Wallet wallet_of(std::string_view phrase, bool verified = true) {
  auto wallet = wallet::from_mnemonic_with_passphrase(phrase, "");
  EXPECT_TRUE(wallet);
  wallet->public_info.backup_verified = verified;
  return std::move(*wallet);
}

struct VaultKeyItemStops : ::testing::Test, vault_test::StoreFixture {
  std::shared_ptr<StoppableKeychain> stoppable = std::make_shared<StoppableKeychain>(protection.keychain);
  VaultStore stopping =
      *VaultStore::open(vault_path, std::make_shared<MacOsKeychainProvider>(vault_path, stoppable), file_system);

  // Where the write under test is: the steps taken so far, whether the vault file was renamed
  // into place and whether its directory was flushed after that.
  int stop_at = -1;
  int steps = 0;
  bool renamed = false;
  bool flushed = false;

  struct Snapshot {
    std::string vault;
    std::vector<testing::InMemoryKeychain::Item> items;
  };
  Snapshot snapshot;
  std::set<std::string> missing_before;  // handles the vault named whose items were already gone

  void SetUp() override {
    const auto step = [this](bool vault_rename, bool vault_flush) {
      if (steps++ == stop_at) throw Stopped{};
      if (vault_rename) renamed = true;
      if (vault_flush && renamed) flushed = true;
    };
    file_system->before_step = [step](Step s) { step(s == Step::Rename, s == Step::FlushDirectory); };
    stoppable->before_change = [step] { step(false, false); };
  }

  void arm(int at) {
    stop_at = at;
    steps = 0;
    renamed = flushed = false;
  }
  void disarm() { stop_at = -1; }

  void take_snapshot() {
    snapshot = {file_text(), protection.keychain->items()};
    missing_before.clear();
    for (const auto& item : vault::key_items_of(*store.load()))
      if (!present(item)) missing_before.insert(item.handle);
  }
  void put_back() {
    vault_test::write_text(vault_path, snapshot.vault);
    std::filesystem::remove(vault::pending_key_items_path(vault_path));
    protection.keychain->erase_items_if([](const auto&) { return true; });
    for (const auto& item : snapshot.items) protection.keychain->put_item(item);
  }

  bool present(const vault::KeyItem& item) const {
    return protection.provider->unprotect_key(*codec::base64_decode(item.handle), item.wallet_id).has_value();
  }
  // Every item the vault on disk names is in the keyring (but those gone before the write).
  void expect_named_items_present() const {
    const auto file = store.load();
    ASSERT_TRUE(file) << file.error().message();
    for (const auto& item : vault::key_items_of(*file)) {
      if (!missing_before.contains(item.handle)) {
        EXPECT_TRUE(present(item)) << item.wallet_id;
      }
    }
  }
  // After the next start the keyring holds exactly the items the vault names, and no list.
  void expect_settled_at_next_start() const {
    store.tidy_key_items();
    const auto file = store.load();
    ASSERT_TRUE(file);
    std::size_t named = 0;
    for (const auto& item : vault::key_items_of(*file))
      if (!missing_before.contains(item.handle)) {
        EXPECT_TRUE(present(item)) << item.wallet_id;
        ++named;
      }
    EXPECT_EQ(protection.keychain->item_count(), named) << "no item is left behind";
    EXPECT_FALSE(std::filesystem::exists(vault::pending_key_items_path(vault_path)));
  }
};

// Each write is stopped before each of its steps in turn (keyring changes and file-system steps
// of the vault), and once more by a failing directory flush; where the stop falls after the
// vault's rename but before its directory flush, the power loss is modelled too by putting the
// old file back.
TEST_F(VaultKeyItemStops, NoNamedItemIsLostAtAnyStepAndTheNextStartSettles) {
  const Wallet kept = wallet_of(kOtherPhrase);
  const Wallet changed = wallet_of(kPhrase);
  ASSERT_TRUE(store.save_restored_wallet(kept, password()));
  ASSERT_TRUE(store.save_restored_wallet(changed, password()));
  struct Operation {
    const char* name;
    bool lose_item_first;  // the changed wallet's item is gone before the write (restore in place)
    std::function<Result<void>(const VaultStore&)> run;
  };
  const Operation operations[] = {
      {"saved again", false, [&](const VaultStore& s) { return s.save_wallet(changed, password()); }},
      {"removed", false, [&](const VaultStore& s) { return s.remove_wallet(changed.public_info.wallet_id, password()); }},
      {"restored in place", true,
       [&](const VaultStore& s) -> Result<void> {
         auto restored = s.restore_wallet(wallet_of(kPhrase), password("another long password"));
         if (!restored) return fail(restored.error());
         return {};
       }},
  };
  const std::string base_vault = file_text();
  const auto base_items = protection.keychain->items();
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    vault_test::write_text(vault_path, base_vault);
    protection.keychain->erase_items_if([](const auto&) { return true; });
    for (const auto& item : base_items) protection.keychain->put_item(item);
    if (op.lose_item_first) {
      const auto handle = codec::base64_decode(*store.load()->wallets[1].os_protected_key);
      ASSERT_TRUE(protection.provider->forget_key(*handle, changed.public_info.wallet_id));
    }
    take_snapshot();

    bool completed = false;
    for (int at = 0; !completed; ++at) {
      bool between_rename_and_flush = false;
      for (const bool power_loss : {false, true}) {
        if (power_loss && !between_rename_and_flush) break;
        SCOPED_TRACE("stopped before step " + std::to_string(at) + (power_loss ? ", old file back" : ""));
        put_back();
        arm(at);
        try {
          completed = op.run(stopping).has_value();
          ASSERT_TRUE(completed) << "only a stop ends the write early";
        } catch (const Stopped&) {
        }
        disarm();
        between_rename_and_flush = renamed && !flushed;
        if (power_loss) vault_test::write_text(vault_path, snapshot.vault);
        expect_named_items_present();
        expect_settled_at_next_start();
      }
    }
    ASSERT_GT(steps, 4) << "the write took its steps";

    // A directory flush that fails after the rename: a storage error, nothing deleted, and a
    // power loss that brings the old file back leaves every wallet it names openable.
    for (const bool power_loss : {false, true}) {
      SCOPED_TRACE(power_loss ? "flush failed, old file back" : "flush failed");
      put_back();
      file_system->fail_at = Step::FlushDirectory;
      const auto written = op.run(stopping);
      file_system->fail_at = Step::None;
      ASSERT_FALSE(written);
      EXPECT_TRUE(written.error().is(SecurityError::Kind::Storage));
      if (power_loss) {
        vault_test::write_text(vault_path, snapshot.vault);
        if (!op.lose_item_first) {
          EXPECT_TRUE(store.unlock(changed.public_info.wallet_id, password()));
        }
      }
      expect_named_items_present();
      expect_settled_at_next_start();
    }
  }
}

}  // namespace
}  // namespace velmorant
