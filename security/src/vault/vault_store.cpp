#include "common/sodium_ready.hpp"
#include "vault/vault_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "common/unicode.hpp"
#include "error/broken_invariant.hpp"
#include "secure_storage/os_key_protection.hpp"
#include "common/codec.hpp"
#include "common/random.hpp"
#include "vault/store_files.hpp"
#include "vault/vault_cipher.hpp"

namespace velmorant {
namespace {

// How long a writer waits for another process's write to the same vault (one load, key
// derivation and write take about a second).
constexpr std::chrono::milliseconds kWriteLockPatience{10000};

// Reads the whole file; nullopt (with no error) when it does not exist. A link, a file of
// another user and a file over the size bound are refused before anything is read.
Result<std::optional<std::string>> read_whole_file(const std::filesystem::path& path) {
  auto bytes = store_files::read_bounded(path, VaultStore::kMaxFileBytes);
  if (!bytes) return fail(SecurityError::storage(bytes.error()));
  if (!*bytes) return std::optional<std::string>();
  return std::optional<std::string>(std::string(as_text(**bytes)));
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

std::filesystem::path VaultStore::lock_path() const {
  std::filesystem::path lock = path_;
  lock.replace_extension("json.lock");
  return lock;
}

Result<VaultStore::WriteHold> VaultStore::hold_write_lock(bool create_directory) const {
  const std::filesystem::path dir = path_.parent_path();
  if (dir.empty()) {
    if (create_directory) return fail(SecurityError::invalid_vault_path());
    return WriteHold();
  }
  const auto take = [&]() -> Result<WriteHold> {
    auto lock = store_files::lock_exclusive_waiting(lock_path(), kWriteLockPatience);
    if (!lock) return fail(SecurityError::storage(lock.error().error));
    return WriteHold(std::move(*lock));
  };
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    // No directory, so no vault: a change that needs a stored wallet finds none and writes
    // nothing; one that adds a wallet makes the directory first.
    if (!create_directory) return WriteHold();
    if (auto made = storage_step(file_system_->create_directories(dir)); !made) return fail(made.error());
  }
  return take();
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
  bool renamed = false;
  return replace_vault_file(file, renamed);
}

Result<void> VaultStore::replace_vault_file(const VaultFile& file, bool& renamed) const {
  renamed = false;
  const std::filesystem::path dir = path_.parent_path();
  if (dir.empty()) return fail(SecurityError::invalid_vault_path());
  const auto held = hold_write_lock(true);
  if (!held) return fail(held.error());
  if (auto made = storage_step(file_system_->create_directories(dir)); !made) return made;

  auto text = vault::write_vault_file(file);
  if (!text) return fail(SecurityError::serialization(text.error()));

  // Under the lock nothing else writes here, so whatever is at the temporary name was left by
  // an interrupted write and is replaced. A directory with contents (never one of ours) is left
  // alone, and this write goes through a name of its own instead.
  std::filesystem::path tmp = temporary_path();
  if (!store_files::clear_entry(tmp)) {
    auto unique = os_random::secret(16);
    if (!unique) return fail(SecurityError::crypto_failed());
    tmp = dir / (path_.stem().string() + "." + codec::hex_encode(unique->bytes()) + ".tmp");
  }

  // Until the rename the old file is untouched; after it the new one is whole on disk. A
  // failed step removes the temporary file.
  const auto step = [&](std::error_code ec) -> Result<void> {
    if (!ec) return {};
    (void)::unlink(tmp.c_str());
    return fail(SecurityError::storage(ec));
  };
  if (auto r = step(file_system_->write_file(tmp, as_bytes(*text))); !r) return r;
  if (auto r = step(file_system_->flush_file(tmp)); !r) return r;
  if (auto r = step(file_system_->rename(tmp, path_)); !r) return r;
  renamed = true;
  store_files::remove_leftover_temporaries(path_);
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
  const auto held = hold_write_lock(true);
  if (!held) return fail(held.error());
  auto file = load();
  if (!file) return fail(file.error());
  const auto items_before = vault::key_items_of(*file);
  auto entry = encrypt_listed(wallet, password);
  if (!entry) return fail(entry.error());
  std::erase_if(file->wallets, [&](const VaultEntry& e) { return e.wallet_id == entry->wallet_id; });
  file->wallets.push_back(std::move(*entry));
  return write_keeping_key_items(*file, items_before);
}

Result<void> VaultStore::save_restored_wallet(const Wallet& wallet, const Secret& password) const {
  auto stored = store_restored(wallet, password, false);
  if (!stored) return fail(stored.error());
  return {};
}

Result<PublicWalletInfo> VaultStore::restore_wallet(const Wallet& wallet, const Secret& password) const {
  return store_restored(wallet, password, true);
}

bool VaultStore::restorable_in_place(const VaultEntry& entry) const {
  return entry.public_info.wallet_kind == WalletKind::full && vault::key_item_missing(entry, *provider_);
}

Result<void> VaultStore::check_restorable(std::string_view wallet_id) const {
  auto file = load();
  if (!file) return fail(file.error());
  const auto stored = std::ranges::find_if(file->wallets, [&](const VaultEntry& e) { return e.wallet_id == wallet_id; });
  if (stored != file->wallets.end() && !restorable_in_place(*stored)) return fail(SecurityError::portable_backup_exists());
  return {};
}

Result<PublicWalletInfo> VaultStore::store_restored(const Wallet& wallet, const Secret& password,
                                                    bool in_place) const {
  const auto held = hold_write_lock(true);
  if (!held) return fail(held.error());
  auto file = load();
  if (!file) return fail(file.error());
  const std::string& id = wallet.public_info.wallet_id;
  const auto stored = std::ranges::find_if(file->wallets, [&](const VaultEntry& e) { return e.wallet_id == id; });
  const bool replacing = stored != file->wallets.end();
  if (replacing && !(in_place && restorable_in_place(*stored))) return fail(SecurityError::portable_backup_exists());
  const auto place = static_cast<std::size_t>(stored - file->wallets.begin());
  const auto items_before = vault::key_items_of(*file);
  auto entry = encrypt_listed(wallet, password);
  if (!entry) return fail(entry.error());
  if (replacing) {
    // The entry keeps its place and the record the user knows (name, flags); the keys and the
    // account come from the restored secrets, which unlock checks the record against. Its old
    // item, gone from the keyring, is dropped with the old entry.
    const PublicWalletInfo& was = file->wallets[place].public_info;
    PublicWalletInfo record = was.clone();
    record.wallet_identity_public_key = entry->public_info.wallet_identity_public_key;
    record.transaction_public_key = entry->public_info.transaction_public_key;
    record.device_public_key = entry->public_info.device_public_key;
    record.velmorant_address = entry->public_info.velmorant_address;
    record.bitcoin_test_account = entry->public_info.bitcoin_test_account;
    record.backup_verified = was.backup_verified || entry->public_info.backup_verified;
    entry->public_info = std::move(record);
    file->wallets[place] = std::move(*entry);
  } else {
    file->wallets.push_back(std::move(*entry));
  }
  PublicWalletInfo saved = file->wallets[replacing ? place : file->wallets.size() - 1].public_info.clone();
  if (auto written = write_keeping_key_items(*file, items_before); !written) return fail(written.error());
  return saved;
}

Result<void> VaultStore::save_watch_only(PublicWalletInfo record) const {
  if (record.wallet_kind != WalletKind::watch_only)
    return fail(SecurityError::invalid_watch_only_import("not watch-only"));
  const auto held = hold_write_lock(true);
  if (!held) return fail(held.error());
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
  const auto held = hold_write_lock(false);
  if (!held) return fail(held.error());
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
  const auto held = hold_write_lock(false);
  if (!held) return fail(held.error());
  auto file = load();
  if (!file) return fail(file.error());
  if (std::ranges::none_of(file->wallets,
                           [&](const VaultEntry& e) { return e.public_info.wallet_id == wallet_id; }))
    return fail(SecurityError::wallet_not_found());
  file->security.auto_lock_by_wallet[std::string(wallet_id)] = policy;
  return atomic_write(*file);
}

}  // namespace velmorant
