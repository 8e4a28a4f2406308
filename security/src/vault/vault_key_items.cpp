#include "vault/vault_key_items.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/codec.hpp"
#include "common/random.hpp"
#include "vault/hex_text.hpp"
#include "vault/store_files.hpp"
#include "vault/vault_cipher.hpp"
#include "vault/vault_store.hpp"

namespace velmorant {
namespace vault {
namespace {

constexpr std::string_view kPendingFileName = "velmorant-pending-keys.txt";
constexpr std::string_view kSetAsideInfix = ".damaged-";
// A handle is 38 bytes: 52 characters of padded base64. A list of a few hundred items is far
// more than any interrupted write leaves.
constexpr std::size_t kHandleTextSize = 52;
constexpr std::size_t kMaxPendingFileSize = 64 * 1024;

bool is_handle_text(std::string_view text) {
  if (text.size() != kHandleTextSize) return false;
  const auto bytes = codec::base64_decode(text);
  return bytes && codec::base64_encode(*bytes) == text;
}

// Read failures that say the entry at the list's name is not a list we can use (rather than a
// passing shortage of the process, such as too many open files).
bool unusable_list(std::error_code ec) {
  switch (ec.value()) {
    case EISDIR:
    case EINVAL:
    case EFBIG:
    case EACCES:
    case EIO:
    case ENXIO:
    case EILSEQ:
      return true;
    default:
      return false;
  }
}

// Moves the entry at the list's name aside, under a name of its own in the same folder.
std::expected<void, std::error_code> set_aside(const std::filesystem::path& path) {
  auto random = os_random::bytes(8);
  if (!random) return std::unexpected(random.error());
  const std::filesystem::path aside =
      path.parent_path() / (path.filename().string() + std::string(kSetAsideInfix) + codec::hex_encode(*random));
  struct stat st {};
  if (::lstat(aside.c_str(), &st) == 0) return std::unexpected(std::make_error_code(std::errc::file_exists));
  if (::rename(path.c_str(), aside.c_str()) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  (void)store_files::flush_directory(path.parent_path());
  return {};
}

}  // namespace

std::vector<KeyItem> key_items_of(const VaultFile& file) {
  std::vector<KeyItem> out;
  for (const VaultEntry& entry : file.wallets)
    if (entry.os_protected_key) out.push_back(KeyItem{entry.wallet_id, *entry.os_protected_key});
  return out;
}

std::filesystem::path pending_key_items_path(const std::filesystem::path& vault_path) {
  return vault_path.parent_path() / kPendingFileName;
}

SecurityError pending_list_error(const std::filesystem::path& vault_path, std::error_code ec) {
  return SecurityError::storage(pending_key_items_path(vault_path).string() + ": " + ec.message() + " (os error " +
                                std::to_string(ec.value()) + ")");
}

std::expected<std::vector<KeyItem>, std::error_code> read_pending_key_items(const std::filesystem::path& vault_path) {
  auto bytes = store_files::read_bounded(pending_key_items_path(vault_path), kMaxPendingFileSize);
  if (!bytes) return std::unexpected(bytes.error());
  std::vector<KeyItem> out;
  if (!*bytes) return out;
  const std::string_view text = as_text(ByteView(**bytes));
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, space);
    const std::string_view handle = line.substr(space + 1);
    if (!is_hex_text(id, 32) || !is_handle_text(handle)) continue;
    KeyItem item{std::string(id), std::string(handle)};
    if (std::ranges::find(out, item) == out.end()) out.push_back(std::move(item));
  }
  return out;
}

Result<std::vector<KeyItem>> open_pending_key_items(const std::filesystem::path& vault_path) {
  auto listed = read_pending_key_items(vault_path);
  if (listed) return std::move(*listed);
  const std::filesystem::path path = pending_key_items_path(vault_path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::vector<KeyItem>{};  // gone since: nothing is listed
    return fail(pending_list_error(vault_path, listed.error()));
  }
  // Not ours to move or change: the user decides what it is.
  if (S_ISLNK(st.st_mode))
    return fail(SecurityError::storage(path.string() +
                                       " is a link, not the wallet's own list of pending keyring items; remove the "
                                       "link and try again"));
  if (st.st_uid != ::geteuid())
    return fail(SecurityError::storage(path.string() +
                                       " belongs to another user; move it out of the wallet's data folder and try "
                                       "again"));
  if (S_ISREG(st.st_mode) && !unusable_list(listed.error())) return fail(pending_list_error(vault_path, listed.error()));
  if (auto moved = set_aside(path); !moved)
    return fail(SecurityError::storage(path.string() + " cannot be read and cannot be moved aside (" +
                                       moved.error().message() + "); move it out of the wallet's data folder and try "
                                       "again"));
  return std::vector<KeyItem>{};
}

std::expected<void, std::error_code> write_pending_key_items(const std::filesystem::path& vault_path,
                                                             const std::vector<KeyItem>& items) {
  const std::filesystem::path path = pending_key_items_path(vault_path);
  const std::filesystem::path dir = path.parent_path();
  if (items.empty()) {
    if (!store_files::clear_entry(path)) return std::unexpected(std::make_error_code(std::errc::io_error));
    return store_files::flush_directory(dir);
  }
  std::string text;
  for (const KeyItem& item : items) text += item.wallet_id + " " + item.handle + "\n";
  auto name = os_random::bytes(16);
  if (!name) return std::unexpected(name.error());
  const std::filesystem::path temp = dir / (path.stem().string() + "." + codec::hex_encode(*name) + ".tmp");
  if (auto made = store_files::create_directories(dir); !made) return made;
  if (auto replaced = store_files::replace_file(temp, path, as_bytes(text)); !replaced) return replaced;
  return store_files::flush_directory(dir);
}

}  // namespace vault

namespace {

bool names_handle(const std::vector<vault::KeyItem>& items, const std::string& handle) {
  return std::ranges::any_of(items, [&](const vault::KeyItem& i) { return i.handle == handle; });
}

// The items of `from` whose handle `other` does not name.
std::vector<vault::KeyItem> without(const std::vector<vault::KeyItem>& from, const std::vector<vault::KeyItem>& other) {
  std::vector<vault::KeyItem> out;
  for (const vault::KeyItem& item : from)
    if (!names_handle(other, item.handle)) out.push_back(item);
  return out;
}

// `to` with the items of `more` it does not name yet.
std::vector<vault::KeyItem> joined(std::vector<vault::KeyItem> to, const std::vector<vault::KeyItem>& more) {
  for (const vault::KeyItem& item : more)
    if (!names_handle(to, item.handle)) to.push_back(item);
  return to;
}

}  // namespace

std::vector<vault::KeyItem> VaultStore::forget_unreferenced_key_items(std::vector<vault::KeyItem> candidates,
                                                                      const VaultFile& current) const {
  const std::vector<vault::KeyItem> referenced = vault::key_items_of(current);
  std::vector<vault::KeyItem> kept;
  for (vault::KeyItem& item : candidates) {
    // An item some entry names is never deleted, whatever id that entry has.
    if (names_handle(referenced, item.handle) || names_handle(kept, item.handle)) continue;
    const auto handle = codec::base64_decode(item.handle);
    if (!handle) continue;
    if (!provider_->forget_key(*handle, item.wallet_id)) kept.push_back(std::move(item));
  }
  return kept;
}

void VaultStore::discard_new_key_items(const std::vector<vault::KeyItem>& added, const VaultFile& current) const {
  if (added.empty()) return;
  // Deleted now, or left listed for the next start when the keyring refuses.
  const auto kept = forget_unreferenced_key_items(added, current);
  const auto deleted = without(added, joined(kept, vault::key_items_of(current)));
  auto listed = vault::open_pending_key_items(path_);
  if (!listed || deleted.empty()) return;
  (void)vault::write_pending_key_items(path_, without(*listed, deleted));
}

Result<VaultEntry> VaultStore::encrypt_listed(const Wallet& wallet, const Secret& password) const {
  std::optional<vault::KeyItem> noted;
  const auto note = [&](ByteView handle) -> Result<void> {
    vault::KeyItem item{wallet.public_info.wallet_id, codec::base64_encode(handle)};
    auto listed = vault::open_pending_key_items(path_);
    if (!listed) return fail(listed.error());
    if (auto written = vault::write_pending_key_items(path_, joined(std::move(*listed), {item})); !written)
      return fail(vault::pending_list_error(path_, written.error()));
    noted = std::move(item);
    return {};
  };
  auto entry = vault::encrypt(wallet, password, *provider_, note);
  // Listed but not kept: the item (if it was added at all) goes again.
  if (!entry && noted) discard_new_key_items({*noted}, VaultFile::default_file());
  return entry;
}

Result<void> VaultStore::write_keeping_key_items(const VaultFile& file,
                                                 const std::vector<vault::KeyItem>& before) const {
  const std::vector<vault::KeyItem> after = vault::key_items_of(file);
  const std::vector<vault::KeyItem> added = without(after, before);
  const std::vector<vault::KeyItem> dropped = without(before, after);

  auto listed = vault::open_pending_key_items(path_);
  if (!listed) {
    discard_new_key_items(added, VaultFile::default_file());
    return fail(listed.error());
  }
  // Every item this write adds or drops is listed before the vault file changes, so a write
  // killed at any later point leaves none of them unlisted.
  const std::vector<vault::KeyItem> pending = joined(joined(*listed, added), dropped);
  if (pending != *listed) {
    if (auto noted = vault::write_pending_key_items(path_, pending); !noted) {
      discard_new_key_items(added, VaultFile::default_file());
      return fail(vault::pending_list_error(path_, noted.error()));
    }
  }

  bool renamed = false;
  auto written = replace_vault_file(file, renamed);
  if (written) {
    // The new file is in place and its directory flushed: an item no entry names is no longer
    // needed by any file the disk can hold.
    (void)vault::write_pending_key_items(path_, forget_unreferenced_key_items(pending, file));
    return written;
  }
  // After the rename the new file may not yet be on disk while the old one still is: each may
  // come back, so nothing is deleted and the list keeps every item for the next start.
  if (renamed) return written;
  // Before it, the file is the one as loaded, which never named the added items. A file that
  // cannot be read now deletes nothing.
  auto now = load();
  if (!now) return written;
  const auto kept = forget_unreferenced_key_items(added, *now);
  const auto deleted = without(added, joined(kept, vault::key_items_of(*now)));
  (void)vault::write_pending_key_items(path_, without(without(pending, without(dropped, *listed)), deleted));
  return written;
}

void VaultStore::tidy_key_items() const {
  // Under the vault's lock: a write of another process lists its new item before it adds it.
  const auto held = hold_write_lock(false);
  if (!held) return;
  // What an interrupted rewrite of the list left beside it.
  store_files::remove_leftover_temporaries(vault::pending_key_items_path(path_));
  auto listed = vault::open_pending_key_items(path_);
  if (!listed || listed->empty()) return;
  auto file = load();
  if (!file) return;
  // The file as read decides: the directory is flushed first, so that it is also the one a
  // power loss leaves. Without the flush nothing is deleted.
  if (file_system_->flush_directory(path_.parent_path())) return;
  (void)vault::write_pending_key_items(path_, forget_unreferenced_key_items(std::move(*listed), *file));
}

}  // namespace velmorant
