/*
 * Wraps a MacOsKeychainProvider over an in-memory keychain and replaces up to four of its answers.
 * Protecting, unprotecting and locating keys go straight to the wrapped provider, so an override
 * changes what is reported and not what happens: with is_enabled set to false, protect_key is
 * still forwarded.
 */
#pragma once
// Test-only provider that answers like the keychain provider over an in-memory keychain,
// except for the answers a test overrides (disabled protection, no password-only entries,
// another identifier or status text). Never linked into the program.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "secure_storage/in_memory_keychain.hpp"
#include "secure_storage/secure_storage_provider.hpp"

namespace velmorant::testing {

class ConfigurableProvider final : public SecureStorageProvider {
 public:
  // An empty field means the wrapped provider answers. A set false is an answer of its own,
  // distinct from empty.
  struct Overrides {
    std::optional<bool> is_enabled = std::nullopt;
    std::optional<bool> accepts_password_only = std::nullopt;
    std::optional<std::string> protection_identifier = std::nullopt;
    std::optional<std::string> protection_status = std::nullopt;
  };

  // By default each provider gets a fresh keychain; pass the same one to two providers to let them
  // see the same items.
  ConfigurableProvider(std::filesystem::path vault_path, Overrides overrides,
                       std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>())
      : keychain_(std::move(keychain)),
        inner_(std::move(vault_path), keychain_),
        overrides_(std::move(overrides)) {}

  std::string protection_status() const override {
    // value_or evaluates its argument first, so inner_ is asked even when the override is set.
    return overrides_.protection_status.value_or(inner_.protection_status());
  }
  std::filesystem::path vault_path() const override { return inner_.vault_path(); }
  bool is_enabled() const override { return overrides_.is_enabled.value_or(inner_.is_enabled()); }
  Result<Bytes> protect_key(ByteView key, std::string_view context) const override {
    return inner_.protect_key(key, context);
  }
  Result<Secret> unprotect_key(ByteView handle, std::string_view context) const override {
    return inner_.unprotect_key(handle, context);
  }
  Result<KeyLocation> locate_key(ByteView handle, std::string_view context) const override {
    return inner_.locate_key(handle, context);
  }
  std::string protection_identifier() const override {
    return overrides_.protection_identifier.value_or(inner_.protection_identifier());
  }
  bool accepts_password_only() const override {
    return overrides_.accepts_password_only.value_or(inner_.accepts_password_only());
  }

  InMemoryKeychain& keychain() const { return *keychain_; }

 private:
  // Must stay declared before inner_: members are initialized in declaration order, and inner_ is
  // constructed from this pointer.
  std::shared_ptr<InMemoryKeychain> keychain_;
  MacOsKeychainProvider inner_;
  Overrides overrides_;
};

}  // namespace velmorant::testing
