#pragma once
// The vault store: the handle through which the security core reaches the vault file.
//
// It holds the file's path, the one shared key-protection provider and the file-system
// steps it writes with; no wallet data. Every operation reads the whole file anew and
// checks it; every change writes the whole file again through a temporary file, a flush,
// a rename and a flush of the directory. Every change holds the vault's lock file
// ("velmorant-vault.json.lock" beside it) from its load to its write, so two writers, in
// one process or two, never lose each other's change.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "secure_storage/secure_storage_provider.hpp"
#include "vault/contacts_store.hpp"
#include "vault/file_system.hpp"
#include "vault/profile_name_store.hpp"
#include "vault/store_files.hpp"
#include "vault/vault_file.hpp"
#include "vault/vault_key_items.hpp"
#include "wallet/records.hpp"

namespace velmorant {

class VaultStore {
 public:
  // The program's store: the file name must be exactly "velmorant-vault.json" (else
  // InvalidVaultPath); the provider is the keyring provider made for a copy of the path.
  // Nothing is read or created on disk.
  static Result<VaultStore> open(std::filesystem::path path);
  // The same with a given provider and file system (tests and tools).
  static Result<VaultStore> open(
      std::filesystem::path path, std::shared_ptr<const SecureStorageProvider> provider,
      std::shared_ptr<const vault::FileSystem> file_system = vault::FileSystem::system());

  const std::filesystem::path& path() const noexcept { return path_; }
  const SecureStorageProvider& provider() const noexcept { return *provider_; }
  const std::shared_ptr<const SecureStorageProvider>& shared_provider() const noexcept {
    return provider_;
  }
  // The temporary file of every write: the vault's name with the further extension ".tmp".
  std::filesystem::path temporary_path() const;
  // The lock file every change holds: the vault's name with the further extension ".lock".
  std::filesystem::path lock_path() const;

  // A vault file larger than this is refused (Storage) before it is read. A full wallet's
  // entry takes about 2 KiB and a watch-only one at most about 50 KiB (a 4 KiB source, kept
  // twice and escaped), so this holds over a thousand of the largest entries.
  static constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

  // The accepted file; the default content when there is no file. Storage, Serialization
  // or UnsupportedVaultFormat.
  Result<VaultFile> load() const;
  // Replaces the file with the given content (crash-safe: the old or the new file stays).
  Result<void> atomic_write(const VaultFile& file) const;
  // At start: deletes the keyring items that interrupted writes left listed as pending and
  // that no entry names (see vault_key_items.hpp). A vault that cannot be read deletes nothing.
  void tidy_key_items() const;

  // The public records of all entries, in file order.
  Result<std::vector<PublicWalletInfo>> list_public() const;
  // Encrypts the wallet and stores it as the last entry, replacing any entry with its id.
  Result<void> save_wallet(const Wallet& wallet, const Secret& password) const;
  // Like save_wallet, but an id already stored fails with PortableBackupExists.
  Result<void> save_restored_wallet(const Wallet& wallet, const Secret& password) const;
  // A wallet brought back from its recovery words or a backup: stored like save_restored_wallet,
  // except over a stored full wallet of its id whose keyring item no keyring of the user holds
  // (see vault::key_item_missing). That entry is restored in its place: new secrets and a new
  // keyring item under the new password, its place in the file, id and stored record kept but
  // for the keys and account the restored secrets give (a wallet restored from its words has a
  // new device key). An entry whose item is present, in another keyring than the default, locked
  // or out of reach: PortableBackupExists.
  // Returns the public record as stored.
  Result<PublicWalletInfo> restore_wallet(const Wallet& wallet, const Secret& password) const;
  // Whether restore_wallet would store a wallet of this id: none is stored, or the stored one
  // is restorable in its place; else PortableBackupExists. Writes nothing.
  Result<void> check_restorable(std::string_view wallet_id) const;
  // Appends a watch-only wallet's record (no secrets, no password).
  Result<void> save_watch_only(PublicWalletInfo record) const;
  // Replaces the public record of the first entry with the record's id.
  Result<void> update_public(const PublicWalletInfo& record) const;
  // Removes a watch-only wallet at once, a full one after a password check and only when
  // its recovery words were confirmed.
  Result<void> remove_wallet(std::string_view wallet_id, const Secret& password) const;
  // The stored policy of a wallet id, "15m" when none is stored.
  Result<AutoLockPolicy> auto_lock_policy(std::string_view wallet_id) const;
  Result<void> set_auto_lock_policy(std::string_view wallet_id, AutoLockPolicy policy) const;

  // The stored wallet of that id, decrypted with the password.
  Result<Wallet> unlock(std::string_view wallet_id, const Secret& password) const;
  // Re-derives a legacy wallet with its BIP39 passphrase, checks it and stores it again.
  Result<Wallet> migrate_bip39_passphrase(std::string_view wallet_id, const Secret& password,
                                          const Secret& passphrase) const;
  // The same for a wallet the caller has just unlocked with this password (so a caller can
  // tell a wrong password from a wrong passphrase).
  Result<Wallet> migrate_bip39_passphrase(Wallet stored, const Secret& password, const Secret& passphrase) const;

  // A self-contained encrypted copy of an unlocked full wallet under a password alone.
  // Touches neither the file nor the provider.
  Result<std::string> export_portable_backup(const Wallet& wallet, const Secret& password) const;
  // The wallet of a portable backup (portable_backup_import.hpp) under the given name, stored
  // under the new password with restore_wallet (an id already stored: PortableBackupExists,
  // unless its keyring item is missing; the wallet then carries the record as stored). The file
  // is written only after everything else succeeded.
  Result<Wallet> import_portable_backup(std::string_view backup, const Secret& backup_password,
                                        const Secret& password, std::string_view wallet_name) const;

  // The encrypted contact book of an unlocked wallet and a wallet-service account, beside
  // the vault file (see contacts_store.hpp): the book's JSON text or a bare code.
  contacts_store::Outcome<Secret> read_local_contacts(const Wallet& wallet,
                                                      std::string_view server_wallet_id) const;
  contacts_store::Outcome<Secret> write_local_contacts(const Wallet& wallet, std::string_view server_wallet_id,
                                                       std::optional<std::string_view> expected_revision,
                                                       Secret contacts_json) const;
  contacts_store::Outcome<contacts_store::Paths> contact_paths(std::string_view context) const;

  // The signed profile display name of a wallet beside the vault file (see
  // profile_name_store.hpp), verified under the given trust key.
  Result<std::optional<std::string>> read_display_name(const PublicWalletInfo& wallet, ByteView trust_key) const;
  Result<void> write_display_name(const PublicWalletInfo& wallet, ByteView trust_key, std::string_view name,
                                  std::string_view salt, std::string_view payload,
                                  std::string_view signature) const;

 private:
  // Writes a file whose entries hold other keyring items than `before` (the items of the file
  // as loaded): lists the added and dropped items as pending first, and once the new file is
  // renamed into place and its directory flushed deletes every listed item no entry names any
  // more (keeping listed those whose deletion failed). See vault_key_items.hpp for failures.
  Result<void> write_keeping_key_items(const VaultFile& file, const std::vector<vault::KeyItem>& before) const;
  // Deletes the candidates no entry of `current` names; returns those whose deletion failed.
  std::vector<vault::KeyItem> forget_unreferenced_key_items(std::vector<vault::KeyItem> candidates,
                                                            const VaultFile& current) const;
  // Deletes new items that `current` does not name and takes the deleted ones off the list.
  void discard_new_key_items(const std::vector<vault::KeyItem>& added, const VaultFile& current) const;
  // vault::encrypt with the new keyring item listed as pending before it is added.
  Result<VaultEntry> encrypt_listed(const Wallet& wallet, const Secret& password) const;
  // The steps of atomic_write; `renamed` is set once the new file has been renamed into place.
  Result<void> replace_vault_file(const VaultFile& file, bool& renamed) const;
  // save_restored_wallet, or with in_place restore_wallet.
  Result<PublicWalletInfo> store_restored(const Wallet& wallet, const Secret& password, bool in_place) const;
  // A stored full wallet whose keyring item no keyring of the user holds.
  bool restorable_in_place(const VaultEntry& entry) const;

  using WriteHold = std::optional<store_files::ReentrantLock>;
  // Takes the vault's lock for one load-change-write (waiting a while for another process's
  // write). Without a directory there is no vault: with create_directory false the caller goes
  // on unlocked (it finds no wallet and writes nothing), with true the directory is made.
  Result<WriteHold> hold_write_lock(bool create_directory) const;

  VaultStore(std::filesystem::path path, std::shared_ptr<const SecureStorageProvider> provider,
             std::shared_ptr<const vault::FileSystem> file_system)
      : path_(std::move(path)), provider_(std::move(provider)), file_system_(std::move(file_system)) {}

  std::filesystem::path path_;
  std::shared_ptr<const SecureStorageProvider> provider_;
  std::shared_ptr<const vault::FileSystem> file_system_;
};

}  // namespace velmorant
