#include "secure_storage/in_memory_keychain.hpp"

#include <algorithm>

namespace velmorant::testing {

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
  if (q.value_data) copy.value_data = Secret();
  return copy;
}

bool InMemoryKeychain::names_default_only(const keychain::ItemQuery& q, bool adding) const {
  if (adding) return q.use_keychain == default_ && q.match_search_list.empty();
  return !q.use_keychain && q.match_search_list.size() == 1 && q.match_search_list[0] == default_;
}

keychain::CopyDefaultResult InMemoryKeychain::copy_default() {
  std::lock_guard lock(mutex_);
  ++calls_.copy_default;
  if (faults_.copy_default_status != keychain::status::success)
    return {faults_.copy_default_status, nullptr};
  if (faults_.no_default_keychain) return {keychain::status::success, nullptr};
  return {keychain::status::success, default_};
}

keychain::GetStatusResult InMemoryKeychain::get_status(const keychain::KeychainRef& keychain) {
  std::lock_guard lock(mutex_);
  ++calls_.get_status;
  if (keychain != default_) return {keychain::status::bad_parameter, 0};
  if (faults_.get_status_status != keychain::status::success) return {faults_.get_status_status, 0};
  return {keychain::status::success, faults_.locked ? 0u : keychain::state_unlocked};
}

keychain::Status InMemoryKeychain::add_item(const keychain::ItemQuery& query) {
  std::lock_guard lock(mutex_);
  ++calls_.add_item;
  last_add_ = without_data(query);
  if (!names_default_only(query, true) || !query.value_data ||
      query.authentication_ui != keychain::AuthenticationUi::fail)
    return keychain::status::bad_parameter;
  if (faults_.locked) return keychain::status::interaction_not_allowed;
  if (faults_.add_status != keychain::status::success) return faults_.add_status;
  const auto& d = *query.value_data;
  items_.push_back(Item{query.item_class, query.service, query.account, Bytes(d.data(), d.data() + d.size())});
  return keychain::status::success;
}

keychain::CopyMatchingResult InMemoryKeychain::copy_matching(const keychain::ItemQuery& query) {
  std::lock_guard lock(mutex_);
  ++calls_.copy_matching;
  last_copy_ = without_data(query);
  if (!names_default_only(query, false) || query.value_data ||
      query.authentication_ui != keychain::AuthenticationUi::fail)
    return {keychain::status::bad_parameter, std::nullopt};
  if (faults_.locked) return {keychain::status::interaction_not_allowed, std::nullopt};
  if (faults_.copy_status != keychain::status::success) return {faults_.copy_status, std::nullopt};
  if (faults_.copy_returns_nothing) return {keychain::status::success, std::nullopt};
  if (faults_.copy_returns_non_data)
    return {keychain::status::success, keychain::FoundObject{false, Secret(32)}};
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& item) {
    return item.item_class == query.item_class && item.service == query.service &&
           item.account == query.account;
  });
  if (it == items_.end()) return {keychain::status::item_not_found, std::nullopt};
  if (!query.return_data) return {keychain::status::success, std::nullopt};
  return {keychain::status::success, keychain::FoundObject{true, Secret::copy_of(ByteView(it->data))}};
}

keychain::Status InMemoryKeychain::delete_items(const keychain::ItemQuery& query) {
  std::lock_guard lock(mutex_);
  ++calls_.delete_items;
  if (!names_default_only(query, false) || query.value_data || query.return_data ||
      query.authentication_ui != keychain::AuthenticationUi::fail)
    return keychain::status::bad_parameter;
  if (faults_.locked) return keychain::status::interaction_not_allowed;
  if (faults_.delete_status != keychain::status::success) return faults_.delete_status;
  const auto removed = std::erase_if(items_, [&](const Item& item) {
    return item.item_class == query.item_class && item.service == query.service && item.account == query.account;
  });
  return removed == 0 ? keychain::status::item_not_found : keychain::status::success;
}

std::size_t InMemoryKeychain::erase_items_if(const std::function<bool(const Item&)>& which) {
  std::lock_guard lock(mutex_);
  return std::erase_if(items_, which);
}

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
  std::lock_guard lock(mutex_);
  calls_ = {};
}

std::vector<InMemoryKeychain::Item> InMemoryKeychain::items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

std::size_t InMemoryKeychain::item_count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void InMemoryKeychain::put_item(Item item) {
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(item));
}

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

InMemoryProtection make_in_memory_protection(std::filesystem::path vault_path,
                                             MacOsKeychainProvider::EntropySource entropy) {
  InMemoryProtection out;
  out.keychain = std::make_shared<InMemoryKeychain>();
  out.provider = std::make_shared<MacOsKeychainProvider>(std::move(vault_path), out.keychain,
                                                         std::move(entropy));
  return out;
}

}  // namespace velmorant::testing
