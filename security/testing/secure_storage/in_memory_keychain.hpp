#pragma once
// Test-only keychain backend held in memory, with a switch for every failure the provider
// tells apart and a counter per operation. Never linked into the program.
//
// It holds several keychains ("collections", as the Secret Service calls them), each named,
// each locked or not: "login" from the start, more as a test adds them. The default alias names
// one of them (at first "login"); adding and fetching use the default only, as the provider
// asks, while the search of all keychains sees every one. The item helpers (items, item_count,
// put_item, erase_items_if) act on all keychains; put_item stores into the default.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "secure_storage/keychain.hpp"
#include "secure_storage/macos_keychain_provider.hpp"

namespace velmorant::testing {

class InMemoryKeychain final : public keychain::Backend {
 public:
  // One stored item.
  struct Item {
    keychain::ItemClass item_class;
    std::string service;
    std::string account;
    Bytes data;  // test data only
  };

  // What the next calls answer; every switch is off by default (a working, unlocked store).
  struct Faults {
    keychain::Status copy_default_status = keychain::status::success;
    bool no_default_keychain = false;      // status 0 but no keychain
    keychain::Status get_status_status = keychain::status::success;
    bool locked = false;                   // the default keychain is locked
    keychain::Status add_status = keychain::status::success;  // non-zero: nothing stored
    keychain::Status copy_status = keychain::status::success; // non-zero: overrides the lookup
    bool copy_returns_nothing = false;     // status 0 without a result
    bool copy_returns_non_data = false;    // status 0 with an object that is not data
    keychain::Status delete_status = keychain::status::success;  // non-zero: nothing deleted
    keychain::Status search_status = keychain::status::success;  // non-zero: the search of all keychains fails
  };

  struct Calls {
    std::size_t copy_default = 0;
    std::size_t get_status = 0;
    std::size_t add_item = 0;
    std::size_t copy_matching = 0;
    std::size_t delete_items = 0;
    std::size_t search_all_keychains = 0;
    std::size_t total() const {
      return copy_default + get_status + add_item + copy_matching + delete_items + search_all_keychains;
    }
  };

  static constexpr std::string_view kLogin = "login";

  keychain::CopyDefaultResult copy_default() override;
  keychain::GetStatusResult get_status(const keychain::KeychainRef& keychain) override;
  keychain::Status add_item(const keychain::ItemQuery& query) override;
  keychain::CopyMatchingResult copy_matching(const keychain::ItemQuery& query) override;
  keychain::Status delete_items(const keychain::ItemQuery& query) override;
  keychain::AllKeychainsResult search_all_keychains(const keychain::ItemQuery& query) override;

  // Fault switches (thread-safe).
  void set_faults(const Faults& faults);
  Faults faults() const;
  void set_locked(bool locked);

  Calls calls() const;
  void reset_calls();
  std::vector<Item> items() const;
  std::size_t item_count() const;
  // Stores an item directly, bypassing the provider (for odd data in tests).
  void put_item(Item item);
  // Removes every item directly, as a user would in a keyring manager; the number removed.
  std::size_t erase_items_if(const std::function<bool(const Item&)>& which);
  // The last query handed to add_item or copy_matching, without its data.
  std::optional<keychain::ItemQuery> last_add_query() const;
  std::optional<keychain::ItemQuery> last_copy_query() const;
  // The keychain the default alias names (to compare with queries).
  keychain::KeychainRef default_keychain() const;

  // More keychains, as a user makes them in a keyring manager or a password manager opens
  // another database. A name already there: nothing changes.
  void add_collection(std::string_view name, bool locked = false);
  // Locks or unlocks a keychain by name (the Faults' `locked` switch stays the default's own).
  void set_collection_locked(std::string_view name, bool locked);
  // Points the default alias at another keychain, as a user does who makes it the default.
  void set_default_collection(std::string_view name);
  // Moves the items that match from whatever keychain holds them into the named one; the number
  // moved.
  std::size_t move_items_if(const std::function<bool(const Item&)>& which, std::string_view to);
  // The items of one keychain.
  std::vector<Item> items_in(std::string_view collection) const;

 private:
  struct Collection {
    std::string name;
    keychain::KeychainRef ref;
    bool locked = false;
    std::vector<Item> items;
  };

  static keychain::ItemQuery without_data(const keychain::ItemQuery& q);
  bool names_default_only(const keychain::ItemQuery& q, bool adding) const;
  Collection& default_collection();
  const Collection& default_collection() const;
  Collection* find_collection(std::string_view name);
  const Collection* find_collection(std::string_view name) const;
  bool collection_locked(const Collection& c) const;

  mutable std::mutex mutex_;
  std::vector<Collection> collections_{Collection{std::string(kLogin), std::make_shared<keychain::Keychain>(), false, {}}};
  std::string default_name_{kLogin};
  Faults faults_;
  Calls calls_;
  std::optional<keychain::ItemQuery> last_add_;
  std::optional<keychain::ItemQuery> last_copy_;
};

// A provider over a fresh in-memory keychain, for tests of the vault and the stores.
struct InMemoryProtection {
  std::shared_ptr<InMemoryKeychain> keychain;
  std::shared_ptr<MacOsKeychainProvider> provider;
};
InMemoryProtection make_in_memory_protection(std::filesystem::path vault_path,
                                             MacOsKeychainProvider::EntropySource entropy = {});

}  // namespace velmorant::testing
