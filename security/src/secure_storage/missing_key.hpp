#pragma once
// What it means that the default keyring holds no item for a key. That alone does not make the
// key gone: the user may have made another keyring the default, or a password manager that
// serves the keyring may have another database open. Only when no keyring of the user holds
// the item is the key missing, and only then can nothing but a restore bring its data back.
#include <string_view>

#include "common/bytes.hpp"
#include "error/security_error.hpp"
#include "secure_storage/secure_storage_provider.hpp"

namespace velmorant::secure_storage {

// The failure to report for a failed unprotect_key of this handle and context. When the
// failure says the default keyring holds no such item, every keyring of the user is searched:
// - found in none: WalletKeyMissing;
// - found only in an unlocked keyring other than the default: WalletKeyInOtherKeyring;
// - found only in a locked one: OsProtectionUnavailable with the locked status and the reason
//   keyring_reason::in_locked_other_keyring;
// - found in the default after all (put back meanwhile): the failure unchanged;
// - the search fails: its own failure (OsProtectionUnavailable).
// Any other failure is returned unchanged, without a search.
SecurityError explain_unprotect_failure(const SecureStorageProvider& provider, ByteView handle,
                                        std::string_view context, SecurityError failure);

}  // namespace velmorant::secure_storage
