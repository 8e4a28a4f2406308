// A wallet whose key item is in a keyring the user no longer has as the default, against a real
// gnome-keyring: the key is not missing, nothing offers or allows a restore over the wallet,
// the contact book says where its key is, and with the keyring the default again everything
// opens as before. The second keyring is made without a prompt through gnome-keyring's own
// interface; the default alias is moved back and the keyring deleted after each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "common/codec.hpp"
#include "keyring/keyring_fixture.hpp"
#include "keyring/service_probe.hpp"
#include "secure_storage/keychain.hpp"
#include "secure_storage/macos_keychain_provider.hpp"
#include "secure_storage/os_key_protection.hpp"
#include "secure_storage/secret_service_keychain.hpp"
#include "vault/vault_store.hpp"
#include "wallet/keys.hpp"

namespace velmorant {
namespace {

using keyring_test::keyring_password;
using keyring_test::ServiceProbe;

constexpr std::string_view kPhrase = "legal winner thank year wave sausage worth useful legal winner thank yellow";
constexpr std::string_view kServerWallet = "5f0c2a9e-1b3d-4c6f-8a2b-9d0e1f2a3b4c";
constexpr std::string_view kContacts =
    R"([{"id":"123e4567-e89b-12d3-a456-000000000001","name":"Ann","privateAddress":"",)"
    R"("bitcoinAddress":"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","network":"mainnet"}])";

Secret text(std::string_view t) { return Secret::copy_of(t); }

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

template <class T>
std::string error_text(const Result<T>& r) {
  return r ? "success" : r.error().message();
}

std::string answer_text(const contacts_store::Outcome<Secret>& r) {
  return r ? std::string(r->view()) : contacts_store::answer_text(r.error());
}

class OtherKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    VELMORANT_REQUIRE_SECRET_SERVICE();
    probe_.emplace();
    login_ = probe_->alias("default");
    ASSERT_FALSE(login_.empty() || login_ == "/") << "no default keyring";
    work_ = probe_->create_collection("Velmorant test work", "work keyring password");
    ASSERT_FALSE(work_.empty()) << "gnome-keyring made no second keyring";
    ASSERT_NE(work_, login_);
    ASSERT_FALSE(probe_->locked(work_));
    ASSERT_EQ(probe_->alias("default"), login_) << "a new keyring does not become the default by itself";

    dir_ = std::filesystem::temp_directory_path() /
           ("velmorant-other-keyring-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    auto opened = VaultStore::open(dir_ / "velmorant-vault.json");
    ASSERT_TRUE(opened);
    store_.emplace(std::move(*opened));
  }

  void TearDown() override {
    if (!probe_) return;
    if (!login_.empty()) {
      probe_->set_alias("default", login_);
      if (probe_->locked(login_)) probe_->unlock_with_password(login_, keyring_password());
      EXPECT_FALSE(probe_->locked(login_)) << "the login keyring could not be unlocked again";
    }
    if (!work_.empty()) {
      EXPECT_TRUE(probe_->delete_collection(work_));
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::optional<ServiceProbe> probe_;
  std::string login_;
  std::string work_;
  std::filesystem::path dir_;
  std::optional<VaultStore> store_;
};

// The backend's search sees an item in every keyring, and tells the default, another and a
// locked one apart.
TEST_F(OtherKeyring, TheSearchOfAllKeyringsFindsItemsWhereverTheyAre) {
  auto provider = secure_storage::make_os_provider(dir_ / "velmorant-vault.json");
  const Bytes key(32, 0x42);
  auto handle = provider->protect_key(key, "search-ctx");
  ASSERT_TRUE(handle) << handle.error().message();
  auto where = provider->locate_key(*handle, "search-ctx");
  ASSERT_TRUE(where) << where.error().message();
  EXPECT_EQ(*where, KeyLocation::default_keyring);

  probe_->set_alias("default", work_);
  where = provider->locate_key(*handle, "search-ctx");
  ASSERT_TRUE(where) << where.error().message();
  EXPECT_EQ(*where, KeyLocation::other_keyring);

  probe_->lock(login_);
  ASSERT_TRUE(probe_->locked(login_));
  where = provider->locate_key(*handle, "search-ctx");
  ASSERT_TRUE(where) << where.error().message();
  EXPECT_EQ(*where, KeyLocation::locked_keyring);
  EXPECT_TRUE(probe_->locked(login_)) << "the search unlocks nothing";

  where = provider->locate_key(*handle, "another-ctx");
  ASSERT_TRUE(where) << where.error().message();
  EXPECT_EQ(*where, KeyLocation::nowhere);

  probe_->unlock_with_password(login_, keyring_password());
  probe_->set_alias("default", login_);
  EXPECT_TRUE(provider->forget_key(*handle, "search-ctx"));
}

// The user's case: a wallet with a one-contact book; another keyring made the default, then the
// old one locked. Neither is a missing key: unlock says so, and the restore from the words is
// refused; once the old keyring is the default again the old password opens the wallet, the
// device key is the old one and the contact is there.
TEST_F(OtherKeyring, AWalletWhoseKeyringIsNoLongerTheDefaultIsNeverRestoredOver) {
  auto made = wallet::from_mnemonic_with_passphrase(kPhrase, "");
  ASSERT_TRUE(made);
  made->public_info.backup_verified = true;
  const std::string id = made->public_info.wallet_id;
  const Secret password = text("correct horse battery");
  ASSERT_TRUE(store_->save_restored_wallet(*made, password));
  auto before = store_->unlock(id, password);
  ASSERT_TRUE(before) << before.error().message();
  auto book = store_->write_local_contacts(*before, kServerWallet, std::nullopt, text(kContacts));
  ASSERT_TRUE(book) << answer_text(book);
  const std::string stored_book(book->view());
  const std::string vault_text = file_text(store_->path());

  const auto refused = [&](const char* why, const std::string& unlock_text, const std::string& contacts_text) {
    SCOPED_TRACE(why);
    EXPECT_EQ(error_text(store_->unlock(id, password)), unlock_text);
    EXPECT_EQ(error_text(store_->check_restorable(id)), "portable backup already exists locally");
    auto restored = wallet::from_mnemonic_with_passphrase(kPhrase, "");
    ASSERT_TRUE(restored);
    restored->public_info.backup_verified = true;
    EXPECT_EQ(error_text(store_->restore_wallet(*restored, text("a new long password 42"))),
              "portable backup already exists locally");
    EXPECT_EQ(answer_text(store_->read_local_contacts(*before, kServerWallet)), contacts_text);
    EXPECT_EQ(answer_text(store_->write_local_contacts(*before, kServerWallet, std::nullopt, text("[]"))),
              contacts_text);
    EXPECT_EQ(file_text(store_->path()), vault_text) << "the vault is unchanged";
  };

  probe_->set_alias("default", work_);
  refused("another keyring is the default",
          "this wallet's key is in a keyring other than the default one; make that keyring the default again to "
          "open the wallet",
          "unavailable: the contact book's key is in a keyring other than the default one");
  probe_->lock(login_);
  ASSERT_TRUE(probe_->locked(login_));
  refused("the old keyring is locked too", "local operating-system protection is unavailable: the key is in a locked keyring other than the default one",
          "unavailable: local operating-system protection is unavailable: the key is in a locked keyring other than the default one");

  probe_->unlock_with_password(login_, keyring_password());
  probe_->set_alias("default", login_);
  auto after = store_->unlock(id, password);
  ASSERT_TRUE(after) << after.error().message();
  EXPECT_EQ(after->public_info.device_public_key, before->public_info.device_public_key);
  EXPECT_TRUE(constant_time_equal(after->private_wallet.device_key.seed(), before->private_wallet.device_key.seed()));
  EXPECT_EQ(answer_text(store_->read_local_contacts(*after, kServerWallet)), stored_book);
  EXPECT_TRUE(store_->remove_wallet(id, password));
}

}  // namespace
}  // namespace velmorant
