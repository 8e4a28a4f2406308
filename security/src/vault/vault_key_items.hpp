#pragma once
// The keyring items that vault entries hold, and the list of items whose entries are not yet
// safely written.
//
// Every save of a full wallet adds a keyring item before the vault file names it. Until the
// file is written, that item is listed in a small file beside the vault ("pending key items":
// one line per item, the wallet id and the handle's base64, neither of them secret). After the
// write, the items no entry names any more (the replaced or removed entry's, or the new one's
// when the write failed) are deleted and the list is emptied. An item whose deletion fails
// stays listed, and so does every item of a write killed half-way: the next start deletes
// those that no entry names. Only items of this vault's own writes are ever listed, so items
// of another data folder's vault in the same keyring are never touched.
#include <filesystem>
#include <string>
#include <vector>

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

// Replaces the list (removes the file when it is empty). Crash-safe.
std::expected<void, std::error_code> write_pending_key_items(const std::filesystem::path& vault_path,
                                                             const std::vector<KeyItem>& items);

}  // namespace velmorant::vault
