// The vault over the program's own key protection (the user's Secret Service): a wallet
// saved through VaultStore::open(path) unlocks again, its keyring item holds only the
// masked key, and the entry refuses to open under another wallet id.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "common/codec.hpp"
#include "keyring/keyring_fixture.hpp"
#include "vault/vault_store.hpp"
#include "wallet/keys.hpp"
#include "wallet/random_wallet.hpp"

namespace velmorant {
namespace {

Wallet random_wallet() {
  return testing::random_wallet(
      Secret::copy_of(std::string_view("legal winner thank year wave sausage worth useful legal winner thank yellow")),
      Secret::copy_of(std::string_view("keyring test")), "Keyring");
}

TEST(VaultKeyring, SavedWalletUnlocksThroughTheSecretService) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmorant-vault-keyring-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto store = VaultStore::open(dir / "velmorant-vault.json");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->provider().protection_identifier(), "macos-keychain-current-user-v1");

  const Wallet wallet = random_wallet();
  const Secret password = Secret::copy_of(std::string_view("correct horse battery"));
  ASSERT_TRUE(store->save_restored_wallet(wallet, password));
  auto file = store->load();
  ASSERT_TRUE(file);
  ASSERT_EQ(file->wallets.size(), 1u);
  ASSERT_TRUE(file->wallets[0].os_protected_key);

  auto unlocked = store->unlock(wallet.public_info.wallet_id, password);
  ASSERT_TRUE(unlocked) << unlocked.error().message();
  EXPECT_EQ(unlocked->private_wallet.bip39_passphrase.view(), "keyring test");
  EXPECT_TRUE(constant_time_equal(unlocked->private_wallet.identity_key.seed(),
                                  wallet.private_wallet.identity_key.seed()));

  // The same entry under another id names an item that does not exist.
  VaultFile moved = *file;
  moved.wallets[0].wallet_id = std::string(32, 'a');
  moved.wallets[0].public_info.wallet_id = std::string(32, 'a');
  ASSERT_TRUE(store->atomic_write(moved));
  auto refused = store->unlock(std::string(32, 'a'), password);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::wallet_key_missing());
  std::filesystem::remove_all(dir);
}

// Removing a wallet deletes its keyring item, and the key of a wallet whose item is gone is
// reported as missing.
TEST(VaultKeyring, RemovingAWalletDeletesItsItem) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmorant-vault-keyring-remove-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto store = VaultStore::open(dir / "velmorant-vault.json");
  ASSERT_TRUE(store);
  Wallet wallet = random_wallet();
  wallet.public_info.backup_verified = true;
  const Secret password = Secret::copy_of(std::string_view("correct horse battery"));
  ASSERT_TRUE(store->save_restored_wallet(wallet, password));
  auto file = store->load();
  ASSERT_TRUE(file && file->wallets.size() == 1 && file->wallets[0].os_protected_key);
  const VaultFile saved = *file;
  const auto handle = codec::base64_decode(*saved.wallets[0].os_protected_key);
  ASSERT_TRUE(handle);
  ASSERT_TRUE(store->provider().unprotect_key(*handle, wallet.public_info.wallet_id));

  ASSERT_TRUE(store->remove_wallet(wallet.public_info.wallet_id, password));
  auto gone = store->provider().unprotect_key(*handle, wallet.public_info.wallet_id);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().os_status(), -25300);

  // The old file back, without its item: the wallet's key is missing.
  ASSERT_TRUE(store->atomic_write(saved));
  auto refused = store->unlock(wallet.public_info.wallet_id, password);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::wallet_key_missing());
  std::filesystem::remove_all(dir);
}

// A wallet whose item was deleted from the keyring is restored in its place from its recovery
// words; while the item is there the restore is refused.
TEST(VaultKeyring, AWalletWhoseItemIsGoneIsRestoredInItsPlace) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmorant-vault-keyring-restore-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto store = VaultStore::open(dir / "velmorant-vault.json");
  ASSERT_TRUE(store);
  const std::string_view phrase = "legal winner thank year wave sausage worth useful legal winner thank yellow";
  auto wallet = wallet::from_mnemonic_with_passphrase(phrase, "");
  ASSERT_TRUE(wallet);
  wallet->public_info.backup_verified = true;
  const std::string id = wallet->public_info.wallet_id;
  ASSERT_TRUE(store->save_restored_wallet(*wallet, Secret::copy_of(std::string_view("correct horse battery"))));
  auto restored = wallet::from_mnemonic_with_passphrase(phrase, "");
  ASSERT_TRUE(restored);
  restored->public_info.backup_verified = true;
  const Secret new_password = Secret::copy_of(std::string_view("a new long password 42"));
  auto refused = store->restore_wallet(*restored, new_password);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::portable_backup_exists());

  const auto old_handle = codec::base64_decode(*store->load()->wallets[0].os_protected_key);
  ASSERT_TRUE(old_handle);
  ASSERT_TRUE(store->provider().forget_key(*old_handle, id));
  auto missing = store->unlock(id, Secret::copy_of(std::string_view("correct horse battery")));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), SecurityError::wallet_key_missing());

  auto stored = store->restore_wallet(*restored, new_password);
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(stored->wallet_id, id);
  auto unlocked = store->unlock(id, new_password);
  ASSERT_TRUE(unlocked) << unlocked.error().message();
  EXPECT_EQ(unlocked->public_info.bitcoin_test_account, wallet->public_info.bitcoin_test_account);
  ASSERT_TRUE(store->remove_wallet(id, new_password));  // and its new item with it
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmorant
