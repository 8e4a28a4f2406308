#include "common/sodium_ready.hpp"
#include "vault/vault_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/unicode.hpp"
#include "error/broken_invariant.hpp"
#include "secure_storage/os_key_protection.hpp"
#include "vault/vault_cipher.hpp"

namespace velmorant {
namespace {

// Reads the whole file; nullopt (with no error) when it does not exist.
Result<std::optional<std::string>> read_whole_file(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return fail(SecurityError::storage_from_errno(errno));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(SecurityError::storage_from_errno(err));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(text));
}

Result<void> storage_step(std::error_code ec) {
  if (ec) return fail(SecurityError::storage(ec));
  return {};
}


bool is_vault_file_name(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  return !name.empty() && unicode::is_valid_utf8(name) && name == vault::kVaultFileName;
}

}  // namespace

Result<VaultStore> VaultStore::open(std::filesystem::path path) {
  if (!is_vault_file_name(path)) return fail(SecurityError::invalid_vault_path());
  auto provider = secure_storage::make_os_provider(path);
  return open(std::move(path), std::move(provider));
}

Result<VaultStore> VaultStore::open(std::filesystem::path path,
                                    std::shared_ptr<const SecureStorageProvider> provider,
                                    std::shared_ptr<const vault::FileSystem> file_system) {
  if (!is_vault_file_name(path)) return fail(SecurityError::invalid_vault_path());
  if (!provider || !file_system) broken_invariant("vault store needs a provider and a file system");
  if (!sodium_ready()) return fail(SecurityError::crypto_failed());
  return VaultStore(std::move(path), std::move(provider), std::move(file_system));
}

std::filesystem::path VaultStore::temporary_path() const {
  std::filesystem::path tmp = path_;
  tmp.replace_extension("json.tmp");
  return tmp;
}

Result<VaultFile> VaultStore::load() const {
  auto text = read_whole_file(path_);
  if (!text) return fail(text.error());
  if (!*text) return VaultFile::default_file();
  auto file = vault::read_vault_file(**text);
  if (!file) return fail(SecurityError::serialization(file.error()));
  if (auto accepted = vault::check_accepted(*file); !accepted) return fail(accepted.error());
  return std::move(*file);
}

Result<void> VaultStore::atomic_write(const VaultFile& file) const {
  const std::filesystem::path dir = path_.parent_path();
  if (dir.empty()) return fail(SecurityError::invalid_vault_path());
  if (auto made = storage_step(file_system_->create_directories(dir)); !made) return made;

  auto text = vault::write_vault_file(file);
  if (!text) return fail(SecurityError::serialization(text.error()));

  // Until the rename the old file is untouched; after it the new one is whole on disk.
  const std::filesystem::path tmp = temporary_path();
  if (auto r = storage_step(file_system_->write_file(tmp, as_bytes(*text))); !r) return r;
  if (auto r = storage_step(file_system_->flush_file(tmp)); !r) return r;
  if (auto r = storage_step(file_system_->rename(tmp, path_)); !r) return r;
  // The new vault is in place; a failed directory flush still reports that the rename may
  // not yet be durable.
  return storage_step(file_system_->flush_directory(dir));
}

Result<std::vector<PublicWalletInfo>> VaultStore::list_public() const {
  auto file = load();
  if (!file) return fail(file.error());
  std::vector<PublicWalletInfo> out;
  out.reserve(file->wallets.size());
  for (auto& entry : file->wallets) out.push_back(std::move(entry.public_info));
  return out;
}

Result<void> VaultStore::save_wallet(const Wallet& wallet, const Secret& password) const {
  auto file = load();
  if (!file) return fail(file.error());
  auto entry = vault::encrypt(wallet, password, *provider_);
  if (!entry) return fail(entry.error());
  std::erase_if(file->wallets, [&](const VaultEntry& e) { return e.wallet_id == entry->wallet_id; });
  file->wallets.push_back(std::move(*entry));
  return atomic_write(*file);
}

Result<void> VaultStore::save_restored_wallet(const Wallet& wallet, const Secret& password) const {
  auto file = load();
  if (!file) return fail(file.error());
  const std::string& id = wallet.public_info.wallet_id;
  if (std::ranges::any_of(file->wallets, [&](const VaultEntry& e) { return e.wallet_id == id; }))
    return fail(SecurityError::portable_backup_exists());
  auto entry = vault::encrypt(wallet, password, *provider_);
  if (!entry) return fail(entry.error());
  file->wallets.push_back(std::move(*entry));
  return atomic_write(*file);
}

Result<void> VaultStore::save_watch_only(PublicWalletInfo record) const {
  if (record.wallet_kind != WalletKind::watch_only)
    return fail(SecurityError::invalid_watch_only_import("not watch-only"));
  auto file = load();
  if (!file) return fail(file.error());
  if (std::ranges::any_of(file->wallets,
                          [&](const VaultEntry& e) { return e.wallet_id == record.wallet_id; }))
    return fail(SecurityError::portable_backup_exists());
  VaultEntry entry;
  entry.wallet_id = record.wallet_id;
  entry.public_info = std::move(record);
  entry.protection_provider = vault::default_protection_provider();
  file->wallets.push_back(std::move(entry));
  return atomic_write(*file);
}

Result<void> VaultStore::update_public(const PublicWalletInfo& record) const {
  auto file = load();
  if (!file) return fail(file.error());
  auto it = std::ranges::find_if(file->wallets,
                                 [&](const VaultEntry& e) { return e.wallet_id == record.wallet_id; });
  if (it == file->wallets.end()) return fail(SecurityError::wallet_not_found());
  it->public_info = record.clone();
  return atomic_write(*file);
}

Result<AutoLockPolicy> VaultStore::auto_lock_policy(std::string_view wallet_id) const {
  auto file = load();
  if (!file) return fail(file.error());
  const auto& map = file->security.auto_lock_by_wallet;
  const auto it = map.find(std::string(wallet_id));
  return it == map.end() ? AutoLockPolicy::FifteenMinutes : it->second;
}

Result<void> VaultStore::set_auto_lock_policy(std::string_view wallet_id, AutoLockPolicy policy) const {
  auto file = load();
  if (!file) return fail(file.error());
  if (std::ranges::none_of(file->wallets,
                           [&](const VaultEntry& e) { return e.public_info.wallet_id == wallet_id; }))
    return fail(SecurityError::wallet_not_found());
  file->security.auto_lock_by_wallet[std::string(wallet_id)] = policy;
  return atomic_write(*file);
}

}  // namespace velmorant
