#pragma once
// Key protection by generic-password items in the current user's default keychain.
//
// Each protect_key call adds one item: service "systems.quorvast.velmorant.vault-dek.v1",
// account hex(SHA-256(context)) ":" hex(32 random handle bytes), data the 32 key bytes. The
// handle is "VLKC1:" followed by those random bytes (38 bytes, not secret). Items are never
// changed; forget_key deletes one once its record is gone. Nothing survives a call but the item.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "secure_storage/keychain.hpp"
#include "secure_storage/secure_storage_provider.hpp"

namespace velmorant {

class MacOsKeychainProvider final : public SecureStorageProvider {
 public:
  // Fills the span with random bytes from the OS entropy source; false on failure.
  using EntropySource = std::function<bool(std::span<std::uint8_t>)>;

  static constexpr std::string_view kService = "systems.quorvast.velmorant.vault-dek.v1";
  static constexpr std::string_view kStatus = "MACOS_KEYCHAIN_IMPLEMENTED_NATIVE_ACCEPTANCE_REQUIRED";
  static constexpr std::string_view kIdentifier = "macos-keychain-current-user-v1";
  static constexpr std::string_view kHandlePrefix = "VLKC1:";
  static constexpr std::size_t kHandleSize = 38;
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kMaxContextSize = 1024;

  // The provider for the given vault path, over the given keychain backend. The entropy
  // source defaults to the OS (getentropy).
  MacOsKeychainProvider(std::filesystem::path vault_path, std::shared_ptr<keychain::Backend> backend,
                        EntropySource entropy = {});

  std::string protection_status() const override;
  std::filesystem::path vault_path() const override;
  bool is_enabled() const override;
  Result<Bytes> protect_key(ByteView key, std::string_view context) const override;
  // The handle is drawn and noted before the item is added.
  Result<Bytes> protect_key_noting(ByteView key, std::string_view context, const HandleNote& note) const override;
  Result<Secret> unprotect_key(ByteView handle, std::string_view context) const override;
  std::string protection_identifier() const override;
  bool accepts_password_only() const override;
  Result<void> forget_key(ByteView handle, std::string_view context) const override;
  Result<KeyLocation> locate_key(ByteView handle, std::string_view context) const override;

  // The item account of a handle and context (129 ASCII characters), or
  // OsProtectionUnavailable without a status for a malformed handle or context.
  static Result<std::string> account(ByteView handle, std::string_view context);

  // The item query for an account, pinned to the default keychain, which must be unlocked.
  // Without a default keychain: OsProtectionUnavailable with keyring_reason::no_default_keyring.
  static Result<keychain::ItemQuery> query(keychain::Backend& backend, std::string_view account,
                                           bool for_adding);

 private:
  std::filesystem::path vault_path_;
  std::shared_ptr<keychain::Backend> backend_;
  EntropySource entropy_;
};

}  // namespace velmorant
