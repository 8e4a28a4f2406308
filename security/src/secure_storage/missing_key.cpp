/*
 * Turns an item-not-found failure of an unprotect into a more exact one by asking the provider
 * which keyring holds the key.
 */
#include "secure_storage/missing_key.hpp"

#include <string>

#include "secure_storage/keychain.hpp"

namespace velmorant::secure_storage {

SecurityError explain_unprotect_failure(const SecureStorageProvider& provider, ByteView handle,
                                        std::string_view context, SecurityError failure) {
  // The default keyring answered, and holds no item under this handle and context.
  if (!failure.is(SecurityError::Kind::OsProtectionUnavailable) ||
      failure.os_status() != keychain::status::item_not_found)
    return failure;
  // A failed search does not show that the key is gone, so its own error is returned and not
  // wallet_key_missing.
  const auto where = provider.locate_key(handle, context);
  if (!where) return where.error();
  switch (*where) {
    case KeyLocation::nowhere: return SecurityError::wallet_key_missing();
    case KeyLocation::other_keyring: return SecurityError::wallet_key_in_other_keyring();
    case KeyLocation::locked_keyring:
      return SecurityError::os_protection_unavailable(keychain::status::interaction_not_allowed,
                                                      std::string(keyring_reason::in_locked_other_keyring));
    case KeyLocation::default_keyring: return failure;
  }
  // Reached only by a location outside the enum; the caller then gets the original failure.
  return failure;
}

}  // namespace velmorant::secure_storage
