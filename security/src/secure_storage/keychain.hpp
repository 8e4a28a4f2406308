#pragma once
// The user's keychain as the key-protection provider sees it: find the default keychain,
// ask whether it is unlocked, add one generic-password item, fetch one item's data, delete
// the items of one account, and find out which of the user's keychains hold an account's items.
//
// This is our own small platform layer. Its production backend is the freedesktop Secret
// Service (secret_service_keychain.hpp); tests use an in-memory backend. A backend never
// prompts the user and never unlocks anything: an operation that would need the user
// answers status::interaction_not_allowed instead.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/secret.hpp"

namespace velmorant::keychain {

// A status word of the keychain: 0 is success, everything else a failure code that callers
// carry unchanged.
using Status = std::int32_t;

namespace status {
inline constexpr Status success = 0;
// A parameter the backend cannot use (a query it does not understand).
inline constexpr Status bad_parameter = -50;
// The backend failed inside (an unexpected answer of the store).
inline constexpr Status internal_component = -2070;
// No keychain service can be reached.
inline constexpr Status not_available = -25291;
// No item matches the query.
inline constexpr Status item_not_found = -25300;
// The operation would need the user (a locked keychain or item): never prompted for.
inline constexpr Status interaction_not_allowed = -25308;
}  // namespace status

// Bit of the keychain state word that is set while the keychain is unlocked.
inline constexpr std::uint32_t state_unlocked = 1;

// A reference to one keychain; what stands behind it belongs to the backend that made it.
// Released when the last reference goes.
class Keychain {
 public:
  virtual ~Keychain() = default;
};
using KeychainRef = std::shared_ptr<const Keychain>;

enum class ItemClass : std::uint8_t { generic_password };

// How an item that would need the user is treated. Only one mode exists: it fails.
enum class AuthenticationUi : std::uint8_t { fail };

enum class MatchLimit : std::uint8_t { all, one };

// The description of an item to add or to find.
struct ItemQuery {
  ItemClass item_class = ItemClass::generic_password;
  std::string service;
  std::string account;
  AuthenticationUi authentication_ui = AuthenticationUi::fail;
  // Adding: the keychain the item goes into.
  KeychainRef use_keychain;
  // Finding: the keychains searched (the provider always names exactly one).
  std::vector<KeychainRef> match_search_list;
  // Adding: the item's data.
  std::optional<Secret> value_data;
  // Finding: return the item's data.
  bool return_data = false;
  MatchLimit match_limit = MatchLimit::all;
};

struct CopyDefaultResult {
  Status status = status::success;
  KeychainRef keychain;  // may be empty even with status 0
};

struct GetStatusResult {
  Status status = status::success;
  std::uint32_t state = 0;
};

// What a successful find returned: normally a data object with the item's bytes.
struct FoundObject {
  bool is_data = true;
  Secret data;
};

struct CopyMatchingResult {
  Status status = status::success;
  std::optional<FoundObject> result;
};

// Where the items that match a query are, over every keychain of the user: how many are in the
// default keychain (locked or not), and how many in each kind of other keychain.
struct AllKeychainsResult {
  Status status = status::success;
  std::size_t in_default = 0;
  std::size_t in_other_unlocked = 0;
  std::size_t in_other_locked = 0;
};

// The four keychain operations. Implementations are safe to call from any thread.
class Backend {
 public:
  virtual ~Backend() = default;
  // The current user's default keychain.
  virtual CopyDefaultResult copy_default() = 0;
  // The keychain's state word (bit state_unlocked set while unlocked).
  virtual GetStatusResult get_status(const KeychainRef& keychain) = 0;
  // Stores a new item; never replaces or changes an existing one.
  virtual Status add_item(const ItemQuery& query) = 0;
  // Finds one item and returns its data.
  virtual CopyMatchingResult copy_matching(const ItemQuery& query) = 0;
  // Deletes every item of the query's class, service and account in the one keychain of its
  // search list (only items this layer made). item_not_found when there is none.
  virtual Status delete_items(const ItemQuery& query) = 0;
  // Counts the items of the query's class, service and account in every keychain of the user,
  // unlocked and locked, the default one included. The query names no keychain and asks for no
  // data: nothing is read, unlocked or prompted for.
  virtual AllKeychainsResult search_all_keychains(const ItemQuery& query) = 0;
};

}  // namespace velmorant::keychain
