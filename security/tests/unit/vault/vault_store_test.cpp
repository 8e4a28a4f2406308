#include "vault/vault_store.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <latch>
#include <set>
#include <thread>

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
  // Every save adds a keyring item; the replaced entry's item is deleted after the write.
  EXPECT_EQ(protection.keychain->item_count(), 1u);
  EXPECT_FALSE(std::filesystem::exists(vault::pending_key_items_path(vault_path)));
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
  // A failed write leaves no temporary file behind (a disk-full write used to leave an empty one).
  for (const Step step : {Step::WriteFile, Step::FlushFile, Step::Rename}) {
    vault_test::write_text(vault_path, old_text);
    file_system->fail_at = step;
    file_system->torn_write_bytes = 0;
    ASSERT_FALSE(store.save_watch_only(watch_only_record("tb1q-new")));
    file_system->fail_at = Step::None;
    EXPECT_EQ(vault_test::file_names(vault_path.parent_path()),
              (std::set<std::string>{"velmorant-vault.json", "velmorant-vault.json.lock"}))
        << static_cast<int>(step);
  }
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-new")));
  EXPECT_FALSE(std::filesystem::exists(store.temporary_path()));
  EXPECT_EQ(store.list_public()->size(), 2u);
}

// Whatever an interrupted write (or anything else) left at the temporary name does not block the
// next write: a file or a link is replaced (a link's target is not touched), an empty directory
// is removed, and a directory with contents is left as it is while the write goes through a
// name of its own.
TEST_F(VaultStoreTest, ALeftoverAtTheTemporaryNameIsReplaced) {
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-first")));
  vault_test::ScratchDir elsewhere;
  const auto target = elsewhere.path() / "target";
  vault_test::write_text(target, "not the vault");
  const std::filesystem::path tmp = store.temporary_path();
  struct Case {
    const char* name;
    std::function<void()> leave;
    bool kept_directory;
  };
  const Case cases[] = {
      {"an empty file", [&] { vault_test::write_text(tmp, ""); }, false},
      {"a torn file", [&] { vault_test::write_text(tmp, R"({"version":1,"cry)"); }, false},
      {"a link", [&] { std::filesystem::create_symlink(target, tmp); }, false},
      {"an empty directory", [&] { std::filesystem::create_directory(tmp); }, false},
      {"a directory with contents", [&] { vault_test::write_text(tmp / "kept", "mine"); }, true},
  };
  int count = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.leave();
    ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-" + std::to_string(count))));
    ++count;
    EXPECT_EQ(store.list_public()->size(), static_cast<std::size_t>(count));
    std::set<std::string> expected{"velmorant-vault.json", "velmorant-vault.json.lock"};
    if (c.kept_directory) {
      expected.insert("velmorant-vault.json.tmp");
      EXPECT_EQ(vault_test::read_text(tmp / "kept"), "mine");
    }
    EXPECT_EQ(vault_test::file_names(vault_path.parent_path()), expected);
    EXPECT_EQ(vault_test::read_text(target), "not the vault");
  }
}

TEST_F(VaultStoreTest, RealFileSystemFailuresAreStorageErrors) {
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1qg")));
  const std::string before = file_text();
  // The vault's lock file cannot be made (a directory at its name): the change fails before
  // anything is read or written.
  std::filesystem::remove(store.lock_path());
  std::filesystem::create_directories(store.lock_path() / "occupied");
  auto saved = store.save_watch_only(watch_only_record("tb1qh"));
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().is(Kind::Storage)) << saved.error().message();
  EXPECT_EQ(file_text(), before);
  std::filesystem::remove_all(store.lock_path());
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

namespace velmorant {
namespace {

// Two writers on one vault at the same moment (two stores, as two processes would have, each
// taking a key derivation between its load and its write): both wallets are kept.
TEST_F(VaultStoreTest, RacingWritersBothKeepTheirWallets) {
  auto second = VaultStore::open(vault_path, protection.provider);
  ASSERT_TRUE(second);
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-before")));
  const Wallet a = make_wallet();
  const Wallet b = make_wallet();
  std::latch start(2);
  Result<void> saved_a, saved_b;
  std::thread first([&] {
    start.arrive_and_wait();
    saved_a = store.save_restored_wallet(a, password());
  });
  std::thread other([&] {
    start.arrive_and_wait();
    saved_b = second->save_restored_wallet(b, password());
  });
  first.join();
  other.join();
  ASSERT_TRUE(saved_a) << saved_a.error().message();
  ASSERT_TRUE(saved_b) << saved_b.error().message();
  auto listed = store.list_public();
  ASSERT_TRUE(listed);
  std::set<std::string> ids;
  for (const auto& record : *listed) ids.insert(record.wallet_id);
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_TRUE(ids.contains(a.public_info.wallet_id));
  EXPECT_TRUE(ids.contains(b.public_info.wallet_id));
  EXPECT_TRUE(store.unlock(a.public_info.wallet_id, password()));
  EXPECT_TRUE(second->unlock(b.public_info.wallet_id, password()));
}

// The same between processes: while another process holds the vault's lock, a change waits
// for it and then sees what that process wrote.
TEST_F(VaultStoreTest, AChangeWaitsForAnotherProcesssWrite) {
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-before")));
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Takes the lock and loads, lets the parent start its change, then writes its own change
    // and lets go.
    auto own = VaultStore::open(vault_path, protection.provider);
    auto lock = store_files::lock_exclusive(own->lock_path());
    if (!lock) ::_exit(2);
    auto file = own->load();
    if (!file) ::_exit(3);
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) ::_exit(2);
    VaultEntry entry;
    entry.public_info = watch_only_record("tb1q-other-process");
    entry.wallet_id = entry.public_info.wallet_id;
    entry.protection_provider = vault::default_protection_provider();
    file->wallets.push_back(std::move(entry));
    // (The holder's own write takes the lock again on another descriptor, so it writes through
    // the file system directly, as another copy of the program would under its lock.)
    auto text = vault::write_vault_file(*file);
    if (!text) ::_exit(4);
    vault_test::write_text(own->temporary_path(), *text);
    std::filesystem::rename(own->temporary_path(), vault_path);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  std::thread releaser([&] {
    // The parent's change is already waiting (or about to) when the child writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)::write(release[1], "g", 1);
  });
  auto saved = store.save_watch_only(watch_only_record("tb1q-this-process"));
  releaser.join();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(store.list_public()->size(), 3u) << "neither change is lost";
}

// The vault, its lock and its temporary file are never reached through a link planted at their
// names, nor used when another account owns them: the storage error, and nothing is touched.
TEST_F(VaultStoreTest, PlantedLinksAndForeignFilesAreRefused) {
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-mine")));
  const std::string mine = file_text();
  vault_test::ScratchDir elsewhere;
  const auto theirs = elsewhere.path() / "velmorant-vault.json";
  ASSERT_TRUE(VaultStore::open(theirs, protection.provider)->save_watch_only(watch_only_record("tb1q-theirs")));
  const std::string their_text = vault_test::read_text(theirs);

  std::filesystem::rename(vault_path, vault_path.parent_path() / "mine.json");
  std::filesystem::create_symlink(theirs, vault_path);
  const auto listed = store.list_public();
  ASSERT_FALSE(listed) << "another account's wallets are not listed";
  EXPECT_TRUE(listed.error().is(Kind::Storage)) << listed.error().message();
  const auto saved = store.save_watch_only(watch_only_record("tb1q-new"));
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().is(Kind::Storage));
  EXPECT_TRUE(std::filesystem::is_symlink(vault_path)) << "touching nothing";
  EXPECT_EQ(vault_test::read_text(theirs), their_text);
  std::filesystem::remove(vault_path);
  std::filesystem::rename(vault_path.parent_path() / "mine.json", vault_path);

  // A link at the lock file's name.
  std::filesystem::remove(store.lock_path());
  std::filesystem::create_symlink(theirs, store.lock_path());
  const auto relocked = store.save_watch_only(watch_only_record("tb1q-new"));
  ASSERT_FALSE(relocked);
  EXPECT_TRUE(relocked.error().is(Kind::Storage));
  EXPECT_EQ(vault_test::read_text(theirs), their_text);
  EXPECT_EQ(file_text(), mine);
  std::filesystem::remove(store.lock_path());

  if (::geteuid() == 0) {  // only root can give a file away
    for (const auto& path : {vault_path, store.lock_path()}) {
      SCOPED_TRACE(path.filename().string());
      if (!std::filesystem::exists(path)) vault_test::write_text(path, "");
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
      const auto refused = store.save_watch_only(watch_only_record("tb1q-new"));
      ASSERT_FALSE(refused);
      EXPECT_TRUE(refused.error().is(Kind::Storage)) << refused.error().message();
      EXPECT_EQ(file_text(), mine);
      ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
    }
    ASSERT_EQ(::chown(vault_path.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(store.list_public().error().is(Kind::Storage));
    ASSERT_EQ(::chown(vault_path.c_str(), 0, 0), 0);
  }
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-new")));
  EXPECT_EQ(store.list_public()->size(), 2u);
}

// A vault file far larger than any real one is refused with the storage error before it is
// read (a sparse file: nothing of it is on disk, and reading it would take seconds).
TEST_F(VaultStoreTest, AnOversizedFileIsRefusedBeforeItIsRead) {
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-mine")));
  for (const std::uintmax_t size : {std::uintmax_t{VaultStore::kMaxFileBytes} + 1, std::uintmax_t{1} << 30}) {
    std::filesystem::resize_file(vault_path, size);
    const auto listed = store.list_public();
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().message(), "storage error: File too large (os error 27)");
    EXPECT_TRUE(store.unlock("00000000000000000000000000000000", password()).error().is(Kind::Storage));
    EXPECT_FALSE(store.save_watch_only(watch_only_record("tb1q-new")));
    EXPECT_EQ(std::filesystem::file_size(vault_path), size) << "left as it is";
  }
}

}  // namespace
}  // namespace velmorant
