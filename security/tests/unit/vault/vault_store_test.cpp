#include "vault/vault_store.hpp"

#include <gtest/gtest.h>

#include "unit/vault/vault_test_support.hpp"
#include "vault/vault_cipher.hpp"

namespace velmorant {
namespace {

using vault_test::make_wallet;
using vault_test::password;
using vault_test::watch_only_record;
using Kind = SecurityError::Kind;
using Step = vault_test::FailingFileSystem::Step;

struct VaultStoreTest : ::testing::Test, vault_test::StoreFixture {};

template <class T>
Result<void> drop_value(const Result<T>& result) {
  if (!result) return fail(result.error());
  return {};
}

TEST(VaultStoreOpen, FileNameMustBeExactlyTheVaultsName) {
  auto provider = std::make_shared<vault_test::ScriptedProvider>();
  for (const char* bad : {"", "/", "/data/", "/data/velmorant-vault.json.bak", "/data/Velmorant-Vault.json",
                          "/data/velmorant-vault.JSON", "/data/velmorant-vault.json/", "/data/velmorant-vault",
                          "/data/\xff-vault.json"}) {
    auto store = VaultStore::open(bad, provider);
    ASSERT_FALSE(store) << bad;
    EXPECT_EQ(store.error(), SecurityError::invalid_vault_path());
  }
  auto store = VaultStore::open("/nonexistent/dir/velmorant-vault.json", provider);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->temporary_path(), "/nonexistent/dir/velmorant-vault.json.tmp");
  EXPECT_FALSE(std::filesystem::exists("/nonexistent/dir"));
  // A bare file name is a valid store, but it has no directory to write into.
  auto bare = VaultStore::open("velmorant-vault.json", provider);
  ASSERT_TRUE(bare);
  auto written = bare->atomic_write(VaultFile::default_file());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), SecurityError::invalid_vault_path());
}

TEST_F(VaultStoreTest, WithoutAFileNothingIsStoredAndNothingIsCreated) {
  auto listed = store.list_public();
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->empty());
  EXPECT_EQ(store.auto_lock_policy("anything"), AutoLockPolicy::FifteenMinutes);
  EXPECT_EQ(store.set_auto_lock_policy("00000000000000000000000000000000", AutoLockPolicy::OneHour).error(),
            SecurityError::wallet_not_found());
  EXPECT_EQ(store.update_public(watch_only_record("tb1qa")).error(), SecurityError::wallet_not_found());
  EXPECT_FALSE(std::filesystem::exists(vault_path.parent_path()));

  // The first watch-only import creates the directory and a file with one entry.
  const PublicWalletInfo record = watch_only_record("tb1qa");
  ASSERT_TRUE(store.save_watch_only(record.clone()));
  auto file = store.load();
  ASSERT_TRUE(file);
  ASSERT_EQ(file->wallets.size(), 1u);
  const VaultEntry& entry = file->wallets[0];
  EXPECT_EQ(entry.wallet_id, record.wallet_id);
  EXPECT_EQ(entry.public_info, record);
  EXPECT_EQ(entry.salt, "");
  EXPECT_EQ(entry.nonce, "");
  EXPECT_EQ(entry.ciphertext, "");
  EXPECT_FALSE(entry.os_protected_key);
  EXPECT_EQ(entry.protection_provider, "password-only-test-v1");
  EXPECT_EQ(protection.keychain->calls().total(), 0u);
  EXPECT_FALSE(std::filesystem::exists(store.temporary_path()));
}

TEST_F(VaultStoreTest, WatchOnlyImportRules) {
  PublicWalletInfo full = watch_only_record("tb1qb");
  full.wallet_kind = WalletKind::full;
  auto refused = store.save_watch_only(full);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "watch-only import is invalid: not watch-only");
  EXPECT_FALSE(std::filesystem::exists(vault_path));

  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1qb")));
  const std::string before = file_text();
  auto twice = store.save_watch_only(watch_only_record("tb1qb"));
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), SecurityError::portable_backup_exists());
  EXPECT_EQ(file_text(), before);
}

TEST_F(VaultStoreTest, SavingKeepsOrderRulesAndRestoredIdsAreUnique) {
  Wallet a = make_wallet();
  ASSERT_TRUE(store.save_restored_wallet(a, password()));
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1qc")));
  const std::string before = file_text();
  const auto calls_before = protection.keychain->calls().total();

  // A restored wallet whose id is stored: refused before any encryption, file unchanged.
  auto again = store.save_restored_wallet(a, password());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), SecurityError::portable_backup_exists());
  EXPECT_EQ(file_text(), before);
  EXPECT_EQ(protection.keychain->calls().total(), calls_before);

  // Saving a stored wallet again replaces its entry and moves it to the end.
  ASSERT_TRUE(store.save_wallet(a, password()));
  auto listed = store.list_public();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].wallet_id, watch_only_record("tb1qc").wallet_id);
  EXPECT_EQ((*listed)[1].wallet_id, a.public_info.wallet_id);
  auto file = store.load();
  ASSERT_TRUE(file);
  EXPECT_TRUE(vault::decrypt(file->wallets[1], password(), *protection.provider));
  // Every save adds a keyring item; none is ever removed.
  EXPECT_EQ(protection.keychain->item_count(), 2u);
}

TEST_F(VaultStoreTest, UpdatePublicReplacesOnlyThePublicRecord) {
  Wallet a = make_wallet();
  a.public_info.backup_verified = false;
  ASSERT_TRUE(store.save_restored_wallet(a, password()));
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1qd")));
  auto before = store.load();
  ASSERT_TRUE(before);

  PublicWalletInfo changed = a.public_info.clone();
  changed.backup_verified = true;
  changed.wallet_name = "Renamed";
  ASSERT_TRUE(store.update_public(changed));
  auto after = store.load();
  ASSERT_TRUE(after);
  ASSERT_EQ(after->wallets.size(), 2u);
  EXPECT_EQ(after->wallets[0].public_info, changed);
  VaultEntry expected = before->wallets[0];
  expected.public_info = changed;
  EXPECT_EQ(after->wallets[0], expected);
  EXPECT_EQ(after->wallets[1], before->wallets[1]);
}

TEST_F(VaultStoreTest, AutoLockPoliciesAreKeptPerWalletInIdOrder) {
  const PublicWalletInfo x = watch_only_record("tb1qx");
  const PublicWalletInfo y = watch_only_record("tb1qy");
  ASSERT_TRUE(store.save_watch_only(x.clone()));
  ASSERT_TRUE(store.save_watch_only(y.clone()));
  ASSERT_TRUE(store.set_auto_lock_policy(y.wallet_id, AutoLockPolicy::Never));
  ASSERT_TRUE(store.set_auto_lock_policy(x.wallet_id, AutoLockPolicy::ThirtyMinutes));
  ASSERT_TRUE(store.set_auto_lock_policy(x.wallet_id, AutoLockPolicy::OneHour));
  EXPECT_EQ(store.auto_lock_policy(x.wallet_id), AutoLockPolicy::OneHour);
  EXPECT_EQ(store.auto_lock_policy(y.wallet_id), AutoLockPolicy::Never);  // stored unchanged

  const auto& [low, high] = x.wallet_id < y.wallet_id ? std::pair(x, y) : std::pair(y, x);
  const std::string text = file_text();
  EXPECT_LT(text.find("\"" + low.wallet_id + "\":"), text.find("\"" + high.wallet_id + "\":"));

  // An id that is not stored (here: upper case) cannot get a policy.
  std::string upper = x.wallet_id;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(store.set_auto_lock_policy(upper, AutoLockPolicy::OneHour).error(), SecurityError::wallet_not_found());
}

TEST_F(VaultStoreTest, BadFilesFailEveryOperationAndStayUnchanged) {
  struct Case {
    std::string text;
    Kind kind;
  };
  const std::string kdf = R"({"name":"Argon2id","memory_kib":65536,"iterations":3,"parallelism":1})";
  const Case cases[] = {
      {"{not json", Kind::Serialization},
      {R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kdf + "}", Kind::Serialization},
      {R"({"version":2,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kdf + R"(,"wallets":[]})",
       Kind::UnsupportedVaultFormat},
      {R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1 ","kdf":)" + kdf + R"(,"wallets":[]})",
       Kind::UnsupportedVaultFormat},
      {R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":{"name":"Argon2id","memory_kib":65536,"iterations":4,"parallelism":1},"wallets":[]})",
       Kind::UnsupportedVaultFormat},
  };
  for (const auto& c : cases) {
    vault_test::write_text(vault_path, c.text);
    const std::vector<std::pair<const char*, Result<void>>> results = [&] {
      std::vector<std::pair<const char*, Result<void>>> out;
      out.emplace_back("list", drop_value(store.list_public()));
      out.emplace_back("watch", store.save_watch_only(watch_only_record("tb1qe")));
      out.emplace_back("update", store.update_public(watch_only_record("tb1qe")));
      out.emplace_back("policy", drop_value(store.auto_lock_policy("x")));
      out.emplace_back("set policy", store.set_auto_lock_policy("x", AutoLockPolicy::OneHour));
      out.emplace_back("restored", store.save_restored_wallet(make_wallet(), password()));
      out.emplace_back("saved", store.save_wallet(make_wallet(), password()));
      out.emplace_back("unlock", drop_value(store.unlock(std::string(32, 'a'), password())));
      out.emplace_back("remove", store.remove_wallet(std::string(32, 'a'), password()));
      out.emplace_back("migrate", drop_value(store.migrate_bip39_passphrase(std::string(32, 'a'), password(),
                                                                             password("passphrase"))));
      return out;
    }();
    for (const auto& [name, result] : results) {
      ASSERT_FALSE(result) << name << " " << c.text;
      EXPECT_TRUE(result.error().is(c.kind)) << name << " " << result.error().message();
    }
    EXPECT_EQ(file_text(), c.text);
    EXPECT_EQ(protection.keychain->calls().total(), 0u);
  }
  auto parse_error = store.load();
  vault_test::write_text(vault_path, "{not json");
  parse_error = store.load();
  ASSERT_FALSE(parse_error);
  EXPECT_TRUE(parse_error.error().message().starts_with("serialization error: "));
}

TEST_F(VaultStoreTest, UnreadableFileIsAStorageError) {
  std::filesystem::create_directories(vault_path);  // a directory where the file should be
  auto listed = store.list_public();
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().is(Kind::Storage));
  EXPECT_TRUE(listed.error().message().starts_with("storage error: "));
}

TEST_F(VaultStoreTest, MinimalFileIsAcceptedAndRewrittenWhole) {
  vault_test::write_text(vault_path,
                         R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1",)"
                         R"("kdf":{"name":"Argon2id","memory_kib":65536,"iterations":3,"parallelism":1},"wallets":[]})");
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1qf")));
  EXPECT_TRUE(file_text().ends_with(R"(],"security":{"auto_lock_by_wallet":{}}})"));
}

// Each step of a write that fails leaves the old vault or the new one whole, and the next
// operation reads it.
TEST_F(VaultStoreTest, AFailedWriteLeavesTheOldOrTheNewVaultWhole) {
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-old")));
  const std::string old_text = file_text();
  struct Case {
    Step step;
    bool new_in_place;
  };
  const Case cases[] = {{Step::CreateDirectories, false}, {Step::WriteFile, false}, {Step::FlushFile, false},
                        {Step::Rename, false},            {Step::FlushDirectory, true}};
  for (const auto& c : cases) {
    vault_test::write_text(vault_path, old_text);
    file_system->fail_at = c.step;
    file_system->torn_write_bytes = 20;
    auto saved = store.save_watch_only(watch_only_record("tb1q-new"));
    file_system->fail_at = Step::None;
    ASSERT_FALSE(saved) << static_cast<int>(c.step);
    EXPECT_TRUE(saved.error().is(Kind::Storage)) << saved.error().message();

    auto listed = store.list_public();
    ASSERT_TRUE(listed) << listed.error().message();
    EXPECT_EQ(listed->size(), c.new_in_place ? 2u : 1u) << static_cast<int>(c.step);
    if (!c.new_in_place) {
      EXPECT_EQ(file_text(), old_text);
    }
  }
  // A stale temporary file from a failed rename is replaced by the next write.
  file_system->fail_at = Step::Rename;
  vault_test::write_text(vault_path, old_text);
  ASSERT_FALSE(store.save_watch_only(watch_only_record("tb1q-new")));
  EXPECT_TRUE(std::filesystem::exists(store.temporary_path()));
  file_system->fail_at = Step::None;
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-new")));
  EXPECT_FALSE(std::filesystem::exists(store.temporary_path()));
  EXPECT_EQ(store.list_public()->size(), 2u);
}

TEST_F(VaultStoreTest, RealFileSystemFailuresAreStorageErrors) {
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1qg")));
  const std::string before = file_text();
  // A directory in the way of the temporary file: the write fails, even for root.
  std::filesystem::create_directories(store.temporary_path() / "occupied");
  auto saved = store.save_watch_only(watch_only_record("tb1qh"));
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().is(Kind::Storage)) << saved.error().message();
  EXPECT_EQ(file_text(), before);
  std::filesystem::remove_all(store.temporary_path());
  // A link planted at the temporary file's name is not followed: the write fails and the file it
  // points at keeps its text.
  vault_test::ScratchDir elsewhere;
  const auto target = elsewhere.path() / "target";
  vault_test::write_text(target, "not the vault");
  std::filesystem::create_symlink(target, store.temporary_path());
  auto redirected = store.save_watch_only(watch_only_record("tb1qh"));
  ASSERT_FALSE(redirected);
  EXPECT_TRUE(redirected.error().is(Kind::Storage)) << redirected.error().message();
  EXPECT_EQ(vault_test::read_text(target), "not the vault");
  EXPECT_EQ(file_text(), before);
  std::filesystem::remove(store.temporary_path());
  // A file in the way of the directory.
  vault_test::ScratchDir other;
  vault_test::write_text(other.path() / "blocker", "x");
  auto blocked = VaultStore::open(other.path() / "blocker" / "velmorant-vault.json", protection.provider);
  ASSERT_TRUE(blocked);
  auto created = blocked->save_watch_only(watch_only_record("tb1qh"));
  ASSERT_FALSE(created);
  EXPECT_TRUE(created.error().is(Kind::Storage));
  auto listed = blocked->list_public();  // ENOTDIR is not an absent file
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().is(Kind::Storage));
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

TEST_F(VaultStoreTest, ContactBookIsReachedThroughTheStoresPathAndProvider) {
  const Wallet wallet = make_wallet();
  auto book = store.read_local_contacts(wallet, "4f6b1d2e-0000-4000-8000-000000000001");
  ASSERT_TRUE(book) << contacts_store::code_text(book.error());
  EXPECT_EQ(book->view(), R"({"contacts":[],"revision":null})");
  auto paths = store.contact_paths("some context");
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->book.parent_path(), vault_path.parent_path() / "contacts-v2");
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

TEST_F(VaultStoreTest, DisplayNameIsReachedThroughTheStoresPathAndProvider) {
  const Wallet wallet = make_wallet();
  const Bytes trust_key(32, 9);
  auto name = store.read_display_name(wallet.public_info, trust_key);
  ASSERT_TRUE(name) << name.error().message();
  EXPECT_FALSE(*name);  // no record yet
}

}  // namespace
}  // namespace velmorant
