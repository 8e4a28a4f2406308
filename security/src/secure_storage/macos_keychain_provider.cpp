/*
 * Stores a 32-byte key as one keychain item and returns a handle that finds it again when given
 * with the same context. Protecting, unprotecting and forgetting first call account to derive the
 * item's account name, then query to pin the default keychain and refuse a locked one. Locating
 * skips query, because it searches every keychain. The provider keeps neither keys nor handles
 * between calls, so the caller must hold on to the handle.
 */
#include "secure_storage/macos_keychain_provider.hpp"

#include <array>
#include <utility>

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/random.hpp"

namespace velmorant {
namespace {

SecurityError unavailable(keychain::Status status) {
  return SecurityError::os_protection_unavailable(status);
}
SecurityError unavailable() { return SecurityError::os_protection_unavailable(); }

bool os_entropy(std::span<std::uint8_t> out) { return os_random::fill(out).has_value(); }

}  // namespace

MacOsKeychainProvider::MacOsKeychainProvider(std::filesystem::path vault_path,
                                             std::shared_ptr<keychain::Backend> backend,
                                             EntropySource entropy)
    : vault_path_(std::move(vault_path)),
      backend_(std::move(backend)),
      entropy_(entropy ? std::move(entropy) : EntropySource(os_entropy)) {}

std::string MacOsKeychainProvider::protection_status() const { return std::string(kStatus); }

std::filesystem::path MacOsKeychainProvider::vault_path() const { return vault_path_; }

bool MacOsKeychainProvider::is_enabled() const { return true; }

std::string MacOsKeychainProvider::protection_identifier() const { return std::string(kIdentifier); }

bool MacOsKeychainProvider::accepts_password_only() const { return true; }

Result<std::string> MacOsKeychainProvider::account(ByteView handle, std::string_view context) {
  // The size is tested first, so taking the prefix cannot run past the end of a short handle.
  if (handle.size() != kHandleSize || as_text(handle.first(kHandlePrefix.size())) != kHandlePrefix)
    return fail(unavailable());
  if (context.empty() || context.size() > kMaxContextSize) return fail(unavailable());
  // Hashing gives a context of any length a fixed width: 64 hex digits, a colon and 64 more for
  // the random bytes make 129 characters. A different context leads to a different account, so the
  // handle alone does not find the item.
  std::string out = codec::hex_encode(hash::sha256(as_bytes(context)));
  out.push_back(':');
  out += codec::hex_encode(handle.subspan(kHandlePrefix.size()));
  return out;
}

Result<keychain::ItemQuery> MacOsKeychainProvider::query(keychain::Backend& backend,
                                                         std::string_view account,
                                                         bool for_adding) {
  keychain::ItemQuery q;
  q.item_class = keychain::ItemClass::generic_password;
  q.service = std::string(kService);
  q.account = std::string(account);
  q.authentication_ui = keychain::AuthenticationUi::fail;

  keychain::CopyDefaultResult found = backend.copy_default();
  if (found.status != keychain::status::success) return fail(unavailable(found.status));
  // A backend may report success and still have no default keychain, so this case gets its own
  // reason in place of a status.
  if (!found.keychain)
    return fail(SecurityError::os_protection_unavailable(std::nullopt, std::string(keyring_reason::no_default_keyring)));

  const keychain::GetStatusResult state = backend.get_status(found.keychain);
  if (state.status != keychain::status::success) return fail(unavailable(state.status));
  // A locked keychain is refused here, before any item is touched. It may still lock after this
  // check, so callers also test the status of their own operation.
  if ((state.state & keychain::state_unlocked) == 0)
    return fail(unavailable(keychain::status::interaction_not_allowed));

  // An added item goes into this keychain; finding and deleting search it alone, so items in other
  // keychains are left untouched.
  if (for_adding)
    q.use_keychain = std::move(found.keychain);
  else
    q.match_search_list.push_back(std::move(found.keychain));
  return q;
}

Result<Bytes> MacOsKeychainProvider::protect_key(ByteView key, std::string_view context) const {
  return protect_key_noting(key, context, {});
}

Result<Bytes> MacOsKeychainProvider::protect_key_noting(ByteView key, std::string_view context,
                                                        const HandleNote& note) const {
  if (key.size() != kKeySize) return fail(unavailable());

  Bytes handle(kHandleSize);
  std::copy(kHandlePrefix.begin(), kHandlePrefix.end(), handle.begin());
  // The prefix fills bytes 0 to 5 and entropy the 32 from offset 6. If the source fails, nothing
  // has been stored yet.
  if (!entropy_(std::span(handle).subspan(kHandlePrefix.size())))
    return fail(SecurityError::crypto_failed());

  auto item_account = account(handle, context);
  if (!item_account) return fail(item_account.error());

  auto q = query(*backend_, *item_account, true);
  if (!q) return fail(q.error());
  q->value_data = Secret::copy_of(key);
  // The note runs once the keychain is known to be usable but before the item exists. If work
  // stops in between, a noted handle may have no item, which forget_key tolerates; the other order
  // could leave an item whose handle was never noted. A failed note prevents the add.
  if (note) {
    if (auto noted = note(handle); !noted) return fail(noted.error());
  }

  const keychain::Status added = backend_->add_item(*q);
  if (added != keychain::status::success) return fail(unavailable(added));
  return handle;
}

Result<Secret> MacOsKeychainProvider::unprotect_key(ByteView handle, std::string_view context) const {
  auto item_account = account(handle, context);
  if (!item_account) return fail(item_account.error());

  auto q = query(*backend_, *item_account, false);
  if (!q) return fail(q.error());
  q->return_data = true;
  q->match_limit = keychain::MatchLimit::one;

  keychain::CopyMatchingResult found = backend_->copy_matching(*q);
  if (found.status != keychain::status::success) return fail(unavailable(found.status));
  if (!found.result) return fail(unavailable());
  // Data of another kind or length is reported as a failure and never returned as a key.
  if (!found.result->is_data || found.result->data.size() != kKeySize) return fail(unavailable());
  return std::move(found.result->data);
}

Result<void> MacOsKeychainProvider::forget_key(ByteView handle, std::string_view context) const {
  auto item_account = account(handle, context);
  if (!item_account) return fail(item_account.error());

  auto q = query(*backend_, *item_account, false);
  if (!q) return fail(q.error());
  const keychain::Status deleted = backend_->delete_items(*q);
  // A missing item counts as success, so forgetting the same key again does no harm.
  if (deleted != keychain::status::success && deleted != keychain::status::item_not_found)
    return fail(unavailable(deleted));
  return {};
}

Result<KeyLocation> MacOsKeychainProvider::locate_key(ByteView handle, std::string_view context) const {
  auto item_account = account(handle, context);
  if (!item_account) return fail(item_account.error());

  // Built here and not by query, which would fail on a missing or locked default keychain and
  // would name one; this search must name none.
  keychain::ItemQuery q;
  q.item_class = keychain::ItemClass::generic_password;
  q.service = std::string(kService);
  q.account = std::move(*item_account);
  q.authentication_ui = keychain::AuthenticationUi::fail;
  const keychain::AllKeychainsResult found = backend_->search_all_keychains(q);
  if (found.status != keychain::status::success) return fail(unavailable(found.status));
  // The order sets which place wins when several hold the item: counts of 0, 2 and 1 give
  // other_keyring.
  if (found.in_default > 0) return KeyLocation::default_keyring;
  if (found.in_other_unlocked > 0) return KeyLocation::other_keyring;
  if (found.in_other_locked > 0) return KeyLocation::locked_keyring;
  return KeyLocation::nowhere;
}

}  // namespace velmorant
