/*
 * Imitates the system keychain calls over named collections of items held in memory, one of which
 * is the default. An item call counts itself, checks the shape of its query, then any lock that
 * applies, then the injected faults, and only then touches items. State is guarded by mutex_: the
 * outer calls take it, while find_collection, default_collection, collection_locked and
 * names_default_only expect it to be held. Tests steer the outcome through faults, locks and
 * collections and read back calls, queries and items.
 */
#include "secure_storage/in_memory_keychain.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmorant::testing {

// Copies field by field so that the secret bytes of a query are not kept in the recorded one.
keychain::ItemQuery InMemoryKeychain::without_data(const keychain::ItemQuery& q) {
  keychain::ItemQuery copy;
  copy.item_class = q.item_class;
  copy.service = q.service;
  copy.account = q.account;
  copy.authentication_ui = q.authentication_ui;
  copy.use_keychain = q.use_keychain;
  copy.match_search_list = q.match_search_list;
  copy.return_data = q.return_data;
  copy.match_limit = q.match_limit;
  // An empty Secret marks that the query carried data, so a test can still tell an add with data
  // from one without.
  if (q.value_data) copy.value_data = Secret();
  return copy;
}

// Gives null for an unknown name. The pointer leads into collections_, so use it only while the
// lock is held.
InMemoryKeychain::Collection* InMemoryKeychain::find_collection(std::string_view name) {
  auto it = std::ranges::find_if(collections_, [&](const Collection& c) { return c.name == name; });
  return it == collections_.end() ? nullptr : &*it;
}

const InMemoryKeychain::Collection* InMemoryKeychain::find_collection(std::string_view name) const {
  auto it = std::ranges::find_if(collections_, [&](const Collection& c) { return c.name == name; });
  return it == collections_.end() ? nullptr : &*it;
}

// Dereferences without a check, so default_name_ must name an existing collection;
// set_default_collection refuses unknown names for this reason.
InMemoryKeychain::Collection& InMemoryKeychain::default_collection() { return *find_collection(default_name_); }

const InMemoryKeychain::Collection& InMemoryKeychain::default_collection() const {
  return *find_collection(default_name_);
}

bool InMemoryKeychain::collection_locked(const Collection& c) const {
  // Either flag is enough. The fault applies only to whichever collection is the default now, and
  // clearing it does not unlock a collection locked by its own flag.
  return c.locked || (c.name == default_name_ && faults_.locked);
}

// An add names its target in use_keychain and leaves the search list empty; the other item calls
// do the reverse, with exactly one entry in the list. References are compared by identity, so
// another keychain does not match.
bool InMemoryKeychain::names_default_only(const keychain::ItemQuery& q, bool adding) const {
  const keychain::KeychainRef& ref = default_collection().ref;
  if (adding) return q.use_keychain == ref && q.match_search_list.empty();
  return !q.use_keychain && q.match_search_list.size() == 1 && q.match_search_list[0] == ref;
}

keychain::CopyDefaultResult InMemoryKeychain::copy_default() {
  std::lock_guard lock(mutex_);
  ++calls_.copy_default;
  if (faults_.copy_default_status != keychain::status::success)
    return {faults_.copy_default_status, nullptr};
  // Success with a null reference is a separate case from a failing status, so callers have to
  // check both.
  if (faults_.no_default_keychain) return {keychain::status::success, nullptr};
  return {keychain::status::success, default_collection().ref};
}

keychain::GetStatusResult InMemoryKeychain::get_status(const keychain::KeychainRef& keychain) {
  std::lock_guard lock(mutex_);
  ++calls_.get_status;
  const auto it = std::ranges::find_if(collections_, [&](const Collection& c) { return c.ref == keychain; });
  // Tested before the fault and before `it` is dereferenced: a null or unknown keychain is a bad
  // parameter whatever fault is set.
  if (!keychain || it == collections_.end()) return {keychain::status::bad_parameter, 0};
  if (faults_.get_status_status != keychain::status::success) return {faults_.get_status_status, 0};
  // A locked keychain still answers with success; the lock shows only in the missing unlocked bit.
  return {keychain::status::success, collection_locked(*it) ? 0u : keychain::state_unlocked};
}

keychain::Status InMemoryKeychain::add_item(const keychain::ItemQuery& query) {
  std::lock_guard lock(mutex_);
  ++calls_.add_item;
  // Recorded before the checks, so a test can inspect a query that was refused as well.
  last_add_ = without_data(query);
  // A malformed query is reported ahead of locks and faults, so an injected fault cannot hide it.
  // Only queries that forbid authentication prompts are accepted.
  if (!names_default_only(query, true) || !query.value_data ||
      query.authentication_ui != keychain::AuthenticationUi::fail)
    return keychain::status::bad_parameter;
  Collection& target = default_collection();
  if (collection_locked(target)) return keychain::status::interaction_not_allowed;
  if (faults_.add_status != keychain::status::success) return faults_.add_status;
  const auto& d = *query.value_data;
  // Appends without looking for an equal item. After two adds of the same class, service and
  // account, copy_matching returns the first and delete_items removes both.
  target.items.push_back(Item{query.item_class, query.service, query.account, Bytes(d.data(), d.data() + d.size())});
  return keychain::status::success;
}

keychain::CopyMatchingResult InMemoryKeychain::copy_matching(const keychain::ItemQuery& query) {
  std::lock_guard lock(mutex_);
  ++calls_.copy_matching;
  last_copy_ = without_data(query);
  if (!names_default_only(query, false) || query.value_data ||
      query.authentication_ui != keychain::AuthenticationUi::fail)
    return {keychain::status::bad_parameter, std::nullopt};
  const Collection& source = default_collection();
  if (collection_locked(source)) return {keychain::status::interaction_not_allowed, std::nullopt};
  if (faults_.copy_status != keychain::status::success) return {faults_.copy_status, std::nullopt};
  if (faults_.copy_returns_nothing) return {keychain::status::success, std::nullopt};
  // Imitates a found object of the wrong type: its content is a 32-byte secret, so only the false
  // flag tells the caller not to use it.
  if (faults_.copy_returns_non_data)
    return {keychain::status::success, keychain::FoundObject{false, Secret(32)}};
  auto it = std::ranges::find_if(source.items, [&](const Item& item) {
    return item.item_class == query.item_class && item.service == query.service && item.account == query.account;
  });
  if (it == source.items.end()) return {keychain::status::item_not_found, std::nullopt};
  // A query that does not ask for data learns only that the item exists.
  if (!query.return_data) return {keychain::status::success, std::nullopt};
  return {keychain::status::success, keychain::FoundObject{true, Secret::copy_of(ByteView(it->data))}};
}

keychain::Status InMemoryKeychain::delete_items(const keychain::ItemQuery& query) {
  std::lock_guard lock(mutex_);
  ++calls_.delete_items;
  if (!names_default_only(query, false) || query.value_data || query.return_data ||
      query.authentication_ui != keychain::AuthenticationUi::fail)
    return keychain::status::bad_parameter;
  Collection& source = default_collection();
  if (collection_locked(source)) return keychain::status::interaction_not_allowed;
  if (faults_.delete_status != keychain::status::success) return faults_.delete_status;
  // Removes each match, not just the first. Removing none is reported as item_not_found, so a
  // repeated delete does not succeed.
  const auto removed = std::erase_if(source.items, [&](const Item& item) {
    return item.item_class == query.item_class && item.service == query.service && item.account == query.account;
  });
  return removed == 0 ? keychain::status::item_not_found : keychain::status::success;
}

keychain::AllKeychainsResult InMemoryKeychain::search_all_keychains(const keychain::ItemQuery& query) {
  std::lock_guard lock(mutex_);
  ++calls_.search_all_keychains;
  // This search must name no keychain at all, the opposite of the calls above.
  if (query.use_keychain || !query.match_search_list.empty() || query.value_data || query.return_data ||
      query.authentication_ui != keychain::AuthenticationUi::fail)
    return {keychain::status::bad_parameter};
  if (faults_.search_status != keychain::status::success) return {faults_.search_status};
  keychain::AllKeychainsResult out;
  for (const Collection& c : collections_) {
    // Only counts are returned, so locked collections are searched too. One match in the default
    // and two in another locked collection give in_default 1, in_other_locked 2 and
    // in_other_unlocked 0.
    const auto matching = static_cast<std::size_t>(std::ranges::count_if(c.items, [&](const Item& item) {
      return item.item_class == query.item_class && item.service == query.service && item.account == query.account;
    }));
    // Without a default alias every keychain is another one.
    if (c.name == default_name_ && !faults_.no_default_keychain)
      out.in_default += matching;
    else if (collection_locked(c))
      out.in_other_locked += matching;
    else
      out.in_other_unlocked += matching;
  }
  return out;
}

// Works on all collections and ignores locks, faults and call counts. The predicate runs with
// mutex_ held, so it should not call back into this keychain.
std::size_t InMemoryKeychain::erase_items_if(const std::function<bool(const Item&)>& which) {
  std::lock_guard lock(mutex_);
  std::size_t removed = 0;
  for (Collection& c : collections_) removed += std::erase_if(c.items, which);
  return removed;
}

// Replaces the whole set, including the lock flag, so an earlier set_locked is lost unless the new
// faults repeat it.
void InMemoryKeychain::set_faults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

InMemoryKeychain::Faults InMemoryKeychain::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void InMemoryKeychain::set_locked(bool locked) {
  std::lock_guard lock(mutex_);
  faults_.locked = locked;
}

InMemoryKeychain::Calls InMemoryKeychain::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void InMemoryKeychain::reset_calls() {
  // Clears the counters only; the recorded queries, faults and items stay.
  std::lock_guard lock(mutex_);
  calls_ = {};
}

std::vector<InMemoryKeychain::Item> InMemoryKeychain::items() const {
  std::lock_guard lock(mutex_);
  std::vector<Item> out;
  for (const Collection& c : collections_) out.insert(out.end(), c.items.begin(), c.items.end());
  return out;
}

std::size_t InMemoryKeychain::item_count() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const Collection& c : collections_) count += c.items.size();
  return count;
}

// Places an item in the default collection even when it is locked, without counting a call or
// recording a query.
void InMemoryKeychain::put_item(Item item) {
  std::lock_guard lock(mutex_);
  default_collection().items.push_back(std::move(item));
}

// Empty until the first add_item; reset_calls does not clear it.
std::optional<keychain::ItemQuery> InMemoryKeychain::last_add_query() const {
  std::lock_guard lock(mutex_);
  if (!last_add_) return std::nullopt;
  return without_data(*last_add_);
}

std::optional<keychain::ItemQuery> InMemoryKeychain::last_copy_query() const {
  std::lock_guard lock(mutex_);
  if (!last_copy_) return std::nullopt;
  return without_data(*last_copy_);
}

keychain::KeychainRef InMemoryKeychain::default_keychain() const {
  std::lock_guard lock(mutex_);
  return default_collection().ref;
}

void InMemoryKeychain::add_collection(std::string_view name, bool locked) {
  std::lock_guard lock(mutex_);
  // An existing collection is left as it is, including its lock flag, even if `locked` differs.
  if (find_collection(name) != nullptr) return;
  // Each collection gets its own Keychain object, because references are told apart by identity.
  collections_.push_back(Collection{std::string(name), std::make_shared<keychain::Keychain>(), locked, {}});
}

void InMemoryKeychain::set_collection_locked(std::string_view name, bool locked) {
  std::lock_guard lock(mutex_);
  Collection* c = find_collection(name);
  if (c == nullptr) throw std::invalid_argument("no such keychain: " + std::string(name));
  c->locked = locked;
}

// Items stay where they are; only the alias moves. A lock set through set_locked moves with it, as
// it applies to the current default.
void InMemoryKeychain::set_default_collection(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (find_collection(name) == nullptr) throw std::invalid_argument("no such keychain: " + std::string(name));
  default_name_ = std::string(name);
}

std::size_t InMemoryKeychain::move_items_if(const std::function<bool(const Item&)>& which, std::string_view to) {
  std::lock_guard lock(mutex_);
  Collection* target = find_collection(to);
  if (target == nullptr) throw std::invalid_argument("no such keychain: " + std::string(to));
  std::vector<Item> moving;
  for (Collection& c : collections_) {
    // Items already in the target are neither tested nor counted.
    if (&c == target) continue;
    // Each match is copied aside before it is erased, then all are appended to the target
    // together. The result is the number moved.
    std::erase_if(c.items, [&](const Item& item) {
      if (!which(item)) return false;
      moving.push_back(item);
      return true;
    });
  }
  target->items.insert(target->items.end(), moving.begin(), moving.end());
  return moving.size();
}

std::vector<InMemoryKeychain::Item> InMemoryKeychain::items_in(std::string_view collection) const {
  std::lock_guard lock(mutex_);
  const Collection* c = find_collection(collection);
  // An unknown name gives an empty list, just like an empty collection, whereas the setters throw.
  return c == nullptr ? std::vector<Item>{} : c->items;
}

// The provider and the returned keychain pointer share one object, so faults or items set through
// the pointer take effect in the provider's next call.
InMemoryProtection make_in_memory_protection(std::filesystem::path vault_path,
                                             MacOsKeychainProvider::EntropySource entropy) {
  InMemoryProtection out;
  out.keychain = std::make_shared<InMemoryKeychain>();
  out.provider = std::make_shared<MacOsKeychainProvider>(std::move(vault_path), out.keychain,
                                                         std::move(entropy));
  return out;
}

}  // namespace velmorant::testing
