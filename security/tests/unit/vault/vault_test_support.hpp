#pragma once
// Helpers shared by the vault tests: wallets made from random keys, a scratch directory,
// a provider whose answers a test sets, and a file system whose steps can be made to fail.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/random.hpp"
#include "secure_storage/secure_storage_provider.hpp"
#include "secure_storage/in_memory_keychain.hpp"
#include "vault/file_system.hpp"
#include "vault/vault_store.hpp"
#include "wallet/random_wallet.hpp"
#include "wallet/records.hpp"

namespace velmorant::vault_test {

// A full wallet with random keys (its phrase is not checked by the vault's encryption).
inline Wallet make_wallet(std::string_view mnemonic = "legal winner thank year wave sausage worth useful legal winner thank yellow",
                          std::string_view passphrase = "") {
  Wallet wallet =
      testing::random_wallet(Secret::copy_of(mnemonic), Secret::copy_of(passphrase), "Velmorant Wallet");
  return wallet;
}

inline PublicWalletInfo watch_only_record(std::string_view source) {
  PublicWalletInfo info;
  const auto digest = hash::sha256(as_bytes(source));
  info.wallet_id = codec::hex_encode(ByteView(digest.data(), 16));
  info.wallet_name = "Watch";
  info.bitcoin_test_account = std::string(source);
  info.crypto_suite = std::string(kWatchOnlySuite);
  info.backup_verified = true;
  info.wallet_kind = WalletKind::watch_only;
  info.capabilities = WalletCapabilities::none();
  info.watch_only_source = std::string(source);
  info.watch_only_format = "address";
  info.watch_only_network = "signet";
  return info;
}

inline Secret password(std::string_view text = "correct horse battery") { return Secret::copy_of(text); }

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The names in a directory (not below it).
inline std::set<std::string> file_names(const std::filesystem::path& dir) {
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) out.insert(entry.path().filename().string());
  return out;
}

// A fresh directory below the system's temporary directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("velmorant-vault-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             (info ? info->name() : "x"));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A provider whose answers are set by the test; keys are kept in a map by handle and context.
class ScriptedProvider final : public SecureStorageProvider {
 public:
  bool enabled = true;
  bool password_only = true;
  std::string identifier = "scripted-provider-v1";
  std::optional<SecurityError> unprotect_failure;  // answered by every unprotect_key
  mutable std::map<std::string, Bytes> items;

  std::string protection_status() const override { return "SCRIPTED"; }
  std::filesystem::path vault_path() const override { return {}; }
  bool is_enabled() const override { return enabled; }
  Result<Bytes> protect_key(ByteView key, std::string_view context) const override {
    const std::string handle = "H" + std::to_string(items.size());
    items[handle + "|" + std::string(context)] = Bytes(key.begin(), key.end());
    return Bytes(handle.begin(), handle.end());
  }
  Result<Secret> unprotect_key(ByteView handle, std::string_view context) const override {
    if (unprotect_failure) return fail(*unprotect_failure);
    auto it = items.find(std::string(as_text(handle)) + "|" + std::string(context));
    if (it == items.end()) return fail(SecurityError::os_protection_unavailable(-25300));
    return Secret::copy_of(it->second);
  }
  std::string protection_identifier() const override { return identifier; }
  bool accepts_password_only() const override { return password_only; }
};

// The real file system, except that the step named by fail_at fails (once or always).
class FailingFileSystem final : public vault::FileSystem {
 public:
  enum class Step { None, CreateDirectories, WriteFile, FlushFile, Rename, FlushDirectory };
  Step fail_at = Step::None;
  // Writes this many bytes of the file before a write failure (a torn write).
  std::size_t torn_write_bytes = 0;
  // Called before every step, with the step; a test may throw from it to stop the write there.
  std::function<void(Step)> before_step;

  std::error_code create_directories(const std::filesystem::path& dir) const override {
    if (before_step) before_step(Step::CreateDirectories);
    if (fail_at == Step::CreateDirectories) return injected();
    return FileSystem::create_directories(dir);
  }
  std::error_code write_file(const std::filesystem::path& file, ByteView bytes) const override {
    if (before_step) before_step(Step::WriteFile);
    if (fail_at == Step::WriteFile) {
      (void)FileSystem::write_file(file, bytes.first(std::min(torn_write_bytes, bytes.size())));
      return std::error_code(ENOSPC, std::system_category());
    }
    return FileSystem::write_file(file, bytes);
  }
  std::error_code flush_file(const std::filesystem::path& file) const override {
    if (before_step) before_step(Step::FlushFile);
    if (fail_at == Step::FlushFile) return injected();
    return FileSystem::flush_file(file);
  }
  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    if (before_step) before_step(Step::Rename);
    if (fail_at == Step::Rename) return injected();
    return FileSystem::rename(from, to);
  }
  std::error_code flush_directory(const std::filesystem::path& dir) const override {
    if (before_step) before_step(Step::FlushDirectory);
    if (fail_at == Step::FlushDirectory) return injected();
    return FileSystem::flush_directory(dir);
  }

 private:
  static std::error_code injected() { return std::error_code(EIO, std::system_category()); }
};

// A store over a scratch directory, an in-memory keychain and a file system with fault steps.
struct StoreFixture {
  ScratchDir dir;
  std::filesystem::path vault_path = dir.path() / "app" / "velmorant-vault.json";
  testing::InMemoryProtection protection = testing::make_in_memory_protection(vault_path);
  std::shared_ptr<FailingFileSystem> file_system = std::make_shared<FailingFileSystem>();
  VaultStore store = *VaultStore::open(vault_path, protection.provider, file_system);

  std::string file_text() const { return read_text(vault_path); }
};

}  // namespace velmorant::vault_test
