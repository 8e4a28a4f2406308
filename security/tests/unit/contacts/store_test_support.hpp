#pragma once
// Shared by the tests of the two small encrypted stores: a temporary directory, a wallet
// with known keys, a provider that can be switched off or renamed, the fixture made of them,
// whole-file reads and writes, and a second process that holds a lock file.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec.hpp"
#include "secure_storage/in_memory_keychain.hpp"
#include "secure_storage/secure_storage_provider.hpp"
#include "wallet/records.hpp"

namespace velmorant::store_test {

class TempDir {
 public:
  // A new private folder below the system's temporary folder, or below the given one.
  TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
  explicit TempDir(const std::filesystem::path& base) {
    std::string tmpl = (base / "velmorant-store-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline ed25519::SigningKey key_from(std::uint8_t fill) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(fill);
  return ed25519::SigningKey::from_seed(seed);
}

// A full wallet whose keys come from fixed seeds (device key from device_fill).
inline Wallet make_wallet(std::string wallet_id = "0123456789abcdef0123456789abcdef",
                          std::uint8_t device_fill = 7) {
  PublicWalletInfo info;
  info.wallet_id = std::move(wallet_id);
  info.wallet_name = "Test wallet";
  auto device = key_from(device_fill);
  info.device_public_key = codec::hex_encode(device.public_key());
  return Wallet{std::move(info), PrivateWallet(Secret::copy_of(std::string_view("abandon")), Secret(),
                                               key_from(1), key_from(2), std::move(device))};
}

// A provider that forwards to another, but can say it is disabled or name itself otherwise.
class SwitchableProvider final : public SecureStorageProvider {
 public:
  explicit SwitchableProvider(std::shared_ptr<SecureStorageProvider> inner) : inner_(std::move(inner)) {}
  bool enabled = true;
  std::string identifier_override;

  std::string protection_status() const override { return inner_->protection_status(); }
  std::filesystem::path vault_path() const override { return inner_->vault_path(); }
  bool is_enabled() const override { return enabled && inner_->is_enabled(); }
  Result<Bytes> protect_key(ByteView key, std::string_view context) const override {
    return inner_->protect_key(key, context);
  }
  Result<Secret> unprotect_key(ByteView handle, std::string_view context) const override {
    return inner_->unprotect_key(handle, context);
  }
  Result<KeyLocation> locate_key(ByteView handle, std::string_view context) const override {
    return inner_->locate_key(handle, context);
  }
  std::string protection_identifier() const override {
    return identifier_override.empty() ? inner_->protection_identifier() : identifier_override;
  }
  bool accepts_password_only() const override { return inner_->accepts_password_only(); }

 private:
  std::shared_ptr<SecureStorageProvider> inner_;
};

// A vault path in a temporary directory, the in-memory keychain behind a switchable
// provider, and a wallet with known keys.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : StoreTest(std::filesystem::temp_directory_path()) {}
  // The same with the temporary directory made below the given folder.
  explicit StoreTest(const std::filesystem::path& base)
      : dir(base),
        protection(testing::make_in_memory_protection(vault())),
        provider(std::make_shared<SwitchableProvider>(protection.provider)),
        wallet(make_wallet()) {}

  std::filesystem::path vault() const { return dir.path() / "velmorant-vault.json"; }

  TempDir dir;
  testing::InMemoryProtection protection;
  std::shared_ptr<SwitchableProvider> provider;
  Wallet wallet;
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Names of the files in a directory.
inline std::set<std::string> file_names(const std::filesystem::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) out.insert(entry.path().filename());
  return out;
}

// Another process that holds an exclusive lock on a file until it is released.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& lock_path) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0666);
      char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(release[0], &c, 1);
      ::_exit(ok == 'y' ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_fd_ = release[1];
    char ok = 'n';
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    locked_ = ok == 'y';
  }
  ~LockHolder() { release(); }
  bool locked() const { return locked_; }
  void release() {
    if (release_fd_ < 0) return;
    (void)!::write(release_fd_, "x", 1);
    ::close(release_fd_);
    release_fd_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool locked_ = false;
};

}  // namespace velmorant::store_test
