/*
 * Joins the vault path and a newly made Secret Service backend into one provider, returned through
 * its base class for callers to share.
 */
#include "secure_storage/os_key_protection.hpp"

#include "secure_storage/macos_keychain_provider.hpp"
#include "secure_storage/secret_service_keychain.hpp"

namespace velmorant::secure_storage {

std::shared_ptr<SecureStorageProvider> make_os_provider(std::filesystem::path vault_path) {
  return std::make_shared<MacOsKeychainProvider>(std::move(vault_path),
                                                 keychain::make_secret_service_backend());
}

}  // namespace velmorant::secure_storage
