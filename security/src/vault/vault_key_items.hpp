#pragma once
// The keyring items that vault entries hold, and the list of items whose entries are not yet
// safely written.
//
// Every keyring item a save adds is listed in a small file beside the vault ("pending key
// items": one line per item, the wallet id and the handle's base64, neither of them secret)
// before the item is added, and every item a write drops (a replaced or removed entry's) is
// listed before the vault file is replaced. Only after the new vault file is renamed into place
// and its directory flushed are the listed items that no entry names deleted, and the list
// emptied; a write that fails before the rename deletes only the items it added (no file ever
// named them), and one that fails after it deletes nothing. An item whose deletion fails stays
// listed, and so does every item of a write killed half-way: the next start deletes those that
// no entry of the vault, as it reads then, names. Only items of this vault's own writes are ever
// listed, so items of another data folder's vault in the same keyring are never touched.
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "error/security_error.hpp"
#include "vault/vault_file.hpp"

namespace velmorant::vault {

// One keyring item of a vault entry: its context (the wallet id) and its handle as base64.
struct KeyItem {
  std::string wallet_id;
  std::string handle;
  friend bool operator==(const KeyItem&, const KeyItem&) = default;
};

// The items the file's entries hold (entries with a handle), in file order.
std::vector<KeyItem> key_items_of(const VaultFile& file);

// The list's file beside the vault.
std::filesystem::path pending_key_items_path(const std::filesystem::path& vault_path);

// The listed items; an empty list when there is no file. Lines that are not an item are
// skipped. A file that cannot be read safely (a link, another user's, far too large): an error.
std::expected<std::vector<KeyItem>, std::error_code> read_pending_key_items(const std::filesystem::path& vault_path);

// The list for a change of the vault (call it under the vault's lock). A list of this user's
// that cannot be read (a directory or other odd entry at its name, a file far too large or
// unreadable) is moved aside, never deleted, to "velmorant-pending-keys.txt.damaged-<hex>", and
// an empty list begins: at worst an item it listed stays in the keyring unused, and no item an
// entry names is ever deleted for it. A link, or an entry of another user, is left alone and
// refused with a Storage error that names the file and what to do.
Result<std::vector<KeyItem>> open_pending_key_items(const std::filesystem::path& vault_path);

// Replaces the list (removes the file when it is empty). Crash-safe.
std::expected<void, std::error_code> write_pending_key_items(const std::filesystem::path& vault_path,
                                                             const std::vector<KeyItem>& items);

// The Storage error of a failed step on the list, naming its file.
SecurityError pending_list_error(const std::filesystem::path& vault_path, std::error_code ec);

}  // namespace velmorant::vault
