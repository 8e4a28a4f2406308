// Wallet data is private to the user: under the common umask 022 every folder the stores
// create is 0700 and every file 0600, and start-up tightens what an older version left looser.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "unit/contacts/store_test_support.hpp"
#include "unit/profile_name/profile_name_test_support.hpp"
#include "unit/vault/vault_test_support.hpp"
#include "vault/contacts_store.hpp"
#include "vault/profile_name_store.hpp"
#include "vault/store_files.hpp"

namespace velmorant {
namespace {

unsigned mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Every entry below the directory (the directory itself included), with its mode.
std::map<std::string, unsigned> modes_below(const std::filesystem::path& dir) {
  std::map<std::string, unsigned> out{{".", mode_of(dir)}};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    out[std::filesystem::relative(entry.path(), dir).string()] = mode_of(entry.path());
  return out;
}

class FileModes : public ::testing::Test {
 protected:
  void SetUp() override { old_umask = ::umask(022); }
  void TearDown() override { ::umask(old_umask); }

  store_test::TempDir tmp;
  // A data folder that does not exist yet, like the first start on a new account.
  std::filesystem::path data = tmp.path() / "share" / "systems.example.wallet";
  std::filesystem::path vault_path = data / "velmorant-vault.json";
  mode_t old_umask = 0;
};

TEST_F(FileModes, EachStoresFirstWriteIsPrivate) {
  auto protection = testing::make_in_memory_protection(vault_path);
  auto store = VaultStore::open(vault_path, protection.provider);
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->save_wallet(vault_test::make_wallet(), vault_test::password()));
  EXPECT_EQ(modes_below(data), (std::map<std::string, unsigned>{
                                   {".", 0700}, {"velmorant-vault.json", 0600}, {"velmorant-vault.json.lock", 0600}}));
  EXPECT_EQ(mode_of(tmp.path() / "share"), 0700u);  // a missing parent is created private too

  const Wallet wallet = store_test::make_wallet();
  auto book = contacts_store::write_local_contacts(*protection.provider, vault_path, wallet,
                                                   "5f0c2a9e-1b3d-4c6f-8a2b-9d0e1f2a3b4c", std::nullopt,
                                                   Secret::copy_of(std::string_view("[]")));
  ASSERT_TRUE(book) << contacts_store::code_text(book.error());

  const ed25519::SigningKey service = store_test::key_from(42);
  const auto grant = profile_name_test::sign_grant(service,
                                                   profile_name_test::grant_for(wallet.public_info, "Alice").json());
  auto named = profile_name_store::write_display_name(*protection.provider, vault_path, wallet.public_info,
                                                      service.public_key(), "Alice", profile_name_test::kSalt,
                                                      grant.payload, grant.signature);
  ASSERT_TRUE(named) << named.error().message();

  // Folders, records, lock files: nothing readable by the group or others.
  const auto modes = modes_below(data);
  std::string names;
  for (const auto& [name, mode] : modes) names += name + " ";
  // The folder itself, the vault and its lock, two store folders, and a record and a lock in each.
  EXPECT_EQ(modes.size(), 9u) << names;
  for (const auto& [name, mode] : modes) {
    const bool folder = std::filesystem::is_directory(data / name);
    EXPECT_EQ(mode, folder ? 0700u : 0600u) << name;
  }
}

TEST_F(FileModes, StartUpTightensWhatWasLeftLooserAndKeepsContents) {
  std::filesystem::create_directories(data / "contacts-v2");
  const std::filesystem::path outside = tmp.path() / "elsewhere.txt";
  for (const auto& file : {vault_path, data / "contacts-v2" / "book.json", outside}) {
    std::ofstream(file) << "contents of " << file.filename().string();
    ::chmod(file.c_str(), 0644);
  }
  ::chmod(data.c_str(), 0755);
  ::chmod((data / "contacts-v2").c_str(), 0775);
  ::chmod(vault_path.c_str(), 0666);
  std::filesystem::create_symlink(outside, data / "link");

  store_files::tighten_private_tree(data);

  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(data / "contacts-v2"), 0700u);
  EXPECT_EQ(mode_of(vault_path), 0600u);
  EXPECT_EQ(mode_of(data / "contacts-v2" / "book.json"), 0600u);
  EXPECT_EQ(mode_of(outside), 0644u) << "a link is not followed";
  EXPECT_EQ(vault_test::read_text(vault_path), "contents of velmorant-vault.json");
  EXPECT_EQ(vault_test::read_text(data / "contacts-v2" / "book.json"), "contents of book.json");

  // Already private, or missing: nothing changes and nothing fails.
  ::chmod(vault_path.c_str(), 0400);
  store_files::tighten_private_tree(data);
  EXPECT_EQ(mode_of(vault_path), 0400u);
  store_files::tighten_private_tree(tmp.path() / "missing");
}

}  // namespace
}  // namespace velmorant
