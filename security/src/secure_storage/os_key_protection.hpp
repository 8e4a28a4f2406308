#pragma once
// The key-protection provider of the program: MacOsKeychainProvider over the user's
// Secret Service. Tests build their own over the in-memory keychain instead.
#include <filesystem>
#include <memory>

#include "secure_storage/secure_storage_provider.hpp"

namespace velmorant::secure_storage {

std::shared_ptr<SecureStorageProvider> make_os_provider(std::filesystem::path vault_path);

}  // namespace velmorant::secure_storage
