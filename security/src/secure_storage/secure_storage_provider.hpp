#pragma once
// Protection of local file keys by the operating system's per-user secret store.
//
// The vault, the contact book and the display-name store each keep a random 32-byte key
// outside their own files. They hand it over with a protection context (what the key is
// for) and store the opaque handle they get back; later the same handle and context give
// the key again. One provider instance is shared (std::shared_ptr) by all of them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"

namespace velmorant {

// Which of the user's keyrings hold the item of a handle and context.
enum class KeyLocation : std::uint8_t {
  default_keyring,  // the default keyring (where items are added and read)
  other_keyring,    // only an unlocked keyring other than the default
  locked_keyring,   // only a locked keyring other than the default
  nowhere,          // none of them
};

// What a provider knows of why it cannot reach a key, told after the constant text of
// OsProtectionUnavailable, so that the user is sent to what is true: the default keyring locked
// (no reason: the plain text), no default keyring at all, or the key only in a locked keyring
// that is not the default.
namespace keyring_reason {
inline constexpr std::string_view no_default_keyring = "there is no default keyring";
inline constexpr std::string_view in_locked_other_keyring = "the key is in a locked keyring other than the default one";
}  // namespace keyring_reason

class SecureStorageProvider {
 public:
  virtual ~SecureStorageProvider() = default;

  // A constant status text, reported to the page as `os_secure_storage`.
  virtual std::string protection_status() const = 0;
  // The vault file path the provider was created for.
  virtual std::filesystem::path vault_path() const = 0;
  // Whether OS key protection is available; asked before protecting or unprotecting.
  virtual bool is_enabled() const = 0;
  // Stores the key and returns a new handle (raw bytes; callers store it as base64).
  virtual Result<Bytes> protect_key(ByteView key, std::string_view context) const = 0;
  // The exact key that the protect_key call which made this handle was given, when called
  // with the same context.
  virtual Result<Secret> unprotect_key(ByteView handle, std::string_view context) const = 0;
  // A constant identifier text written into every record whose key is protected here.
  virtual std::string protection_identifier() const = 0;
  // Whether a vault entry that carries no handle may be unlocked with its password alone.
  virtual bool accepts_password_only() const = 0;
  // Told a new item's handle before the item is added; a failure stops the adding.
  using HandleNote = std::function<Result<void>(ByteView handle)>;
  // Like protect_key, but first hands the new handle to `note`, so that the caller can record
  // it where a crash cannot lose it before the item exists. This base form, for a provider
  // that cannot name a handle in advance, adds the item first and deletes it again when the
  // note fails.
  virtual Result<Bytes> protect_key_noting(ByteView key, std::string_view context, const HandleNote& note) const {
    auto handle = protect_key(key, context);
    if (!handle) return handle;
    if (auto noted = note(*handle); !noted) {
      (void)forget_key(*handle, context);
      return std::unexpected(noted.error());
    }
    return handle;
  }
  // Searches every keyring of the user, unlocked and locked, for the item the handle names
  // under that context; reads, unlocks and prompts for nothing. A provider that cannot search
  // answers OsProtectionUnavailable, so that nothing is ever taken for missing on its word.
  virtual Result<KeyLocation> locate_key(ByteView handle, std::string_view context) const {
    (void)handle;
    (void)context;
    return std::unexpected(SecurityError::os_protection_unavailable());
  }
  // Deletes the item the handle names under that context, once nothing refers to the handle
  // any more. An item already gone is no failure. A provider that keeps nothing it could
  // delete answers OsProtectionUnavailable and deletes nothing.
  virtual Result<void> forget_key(ByteView handle, std::string_view context) const {
    (void)handle;
    (void)context;
    return std::unexpected(SecurityError::os_protection_unavailable());
  }

 protected:
  SecureStorageProvider() = default;
  SecureStorageProvider(const SecureStorageProvider&) = default;
  SecureStorageProvider& operator=(const SecureStorageProvider&) = default;
};

}  // namespace velmorant
