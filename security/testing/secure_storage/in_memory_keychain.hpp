#pragma once
// Test-only keychain backend held in memory, with a switch for every failure the provider
// tells apart and a counter per operation. Never linked into the program.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
    bool locked = false;                   // the unlocked bit is clear
    keychain::Status add_status = keychain::status::success;  // non-zero: nothing stored
    keychain::Status copy_status = keychain::status::success; // non-zero: overrides the lookup
    bool copy_returns_nothing = false;     // status 0 without a result
    bool copy_returns_non_data = false;    // status 0 with an object that is not data
    keychain::Status delete_status = keychain::status::success;  // non-zero: nothing deleted
  };

  struct Calls {
    std::size_t copy_default = 0;
    std::size_t get_status = 0;
    std::size_t add_item = 0;
    std::size_t copy_matching = 0;
    std::size_t delete_items = 0;
    std::size_t total() const { return copy_default + get_status + add_item + copy_matching + delete_items; }
  };

  keychain::CopyDefaultResult copy_default() override;
  keychain::GetStatusResult get_status(const keychain::KeychainRef& keychain) override;
  keychain::Status add_item(const keychain::ItemQuery& query) override;
  keychain::CopyMatchingResult copy_matching(const keychain::ItemQuery& query) override;
  keychain::Status delete_items(const keychain::ItemQuery& query) override;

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
  // The keychain this backend answers for (to compare with queries).
  const keychain::KeychainRef& default_keychain() const { return default_; }

 private:
  static keychain::ItemQuery without_data(const keychain::ItemQuery& q);
  bool names_default_only(const keychain::ItemQuery& q, bool adding) const;

  mutable std::mutex mutex_;
  keychain::KeychainRef default_ = std::make_shared<keychain::Keychain>();
  Faults faults_;
  Calls calls_;
  std::vector<Item> items_;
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
