#include "vault/vault_key_items.hpp"

#include <algorithm>

#include "common/codec.hpp"
#include "common/random.hpp"
#include "vault/hex_text.hpp"
#include "vault/store_files.hpp"
#include "vault/vault_store.hpp"

namespace velmorant {
namespace vault {
namespace {

constexpr std::string_view kPendingFileName = "velmorant-pending-keys.txt";
// A handle is 38 bytes: 52 characters of padded base64. A list of a few hundred items is far
// more than any interrupted write leaves.
constexpr std::size_t kHandleTextSize = 52;
constexpr std::size_t kMaxPendingFileSize = 64 * 1024;

bool is_handle_text(std::string_view text) {
  if (text.size() != kHandleTextSize) return false;
  const auto bytes = codec::base64_decode(text);
  return bytes && codec::base64_encode(*bytes) == text;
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

Result<void> VaultStore::write_keeping_key_items(const VaultFile& file,
                                                 const std::vector<vault::KeyItem>& before) const {
  const std::vector<vault::KeyItem> after = vault::key_items_of(file);
  std::vector<vault::KeyItem> added;
  for (const vault::KeyItem& item : after)
    if (!names_handle(before, item.handle)) added.push_back(item);
  std::vector<vault::KeyItem> dropped;
  for (const vault::KeyItem& item : before)
    if (!names_handle(after, item.handle)) dropped.push_back(item);

  auto listed = vault::read_pending_key_items(path_);
  if (!listed) {
    // Without a list the new item could outlive a failed write unseen: nothing is written.
    forget_unreferenced_key_items(added, VaultFile::default_file());
    return fail(SecurityError::storage(listed.error()));
  }
  if (!added.empty()) {
    std::vector<vault::KeyItem> pending = *listed;
    pending.insert(pending.end(), added.begin(), added.end());
    if (auto noted = vault::write_pending_key_items(path_, pending); !noted) {
      forget_unreferenced_key_items(added, VaultFile::default_file());
      return fail(SecurityError::storage(noted.error()));
    }
  }

  auto written = atomic_write(file);
  std::vector<vault::KeyItem> settle = std::move(*listed);
  settle.insert(settle.end(), added.begin(), added.end());
  settle.insert(settle.end(), dropped.begin(), dropped.end());
  std::vector<vault::KeyItem> kept;
  if (written) {
    kept = forget_unreferenced_key_items(std::move(settle), file);
  } else {
    // The write may have failed after its rename: what the file holds now decides. A file
    // that cannot be read deletes nothing; the list keeps every item for the next start.
    auto now = load();
    if (!now) return written;
    kept = forget_unreferenced_key_items(std::move(settle), *now);
  }
  // A list that cannot be rewritten only keeps items that are gone already or named again.
  (void)vault::write_pending_key_items(path_, kept);
  return written;
}

void VaultStore::tidy_key_items() const {
  // Under the vault's lock: a write of another process lists its new item before it names it.
  const auto held = hold_write_lock(false);
  if (!held) return;
  auto listed = vault::read_pending_key_items(path_);
  if (!listed || listed->empty()) return;
  auto file = load();
  if (!file) return;
  (void)vault::write_pending_key_items(path_, forget_unreferenced_key_items(std::move(*listed), *file));
}

}  // namespace velmorant
