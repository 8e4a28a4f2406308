/*
 * Checks the provider returned by make_os_provider, first through its fixed answers and then with
 * the session bus out of reach. The second test redirects an environment variable through a guard
 * object, which is built before the provider and outlives its calls. Protecting and unprotecting a
 * key must then both fail with the same status number.
 */
#include "secure_storage/os_key_protection.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "common/bytes.hpp"

namespace velmorant {
namespace {

// Points the session bus at a socket that does not exist for the life of the object.
class NoSessionBus {
 public:
  NoSessionBus() {
    // Copied into a string before setenv runs, because the pointer from getenv may not survive a
    // change to the environment.
    if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = v;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmorant-test-bus", 1);
  }
  ~NoSessionBus() {
    // An empty optional means the variable was not set at all, so it is removed again, not left as
    // an empty string.
    if (saved_)
      setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  std::optional<std::string> saved_;
};

TEST(OsKeyProtection, ProgramProviderAnswersAsTheKeychainProvider) {
  auto provider = secure_storage::make_os_provider("/home/u/.local/share/app/velmorant-vault.json");
  EXPECT_EQ(provider->protection_status(), "MACOS_KEYCHAIN_IMPLEMENTED_NATIVE_ACCEPTANCE_REQUIRED");
  EXPECT_EQ(provider->protection_identifier(), "macos-keychain-current-user-v1");
  EXPECT_TRUE(provider->is_enabled());
  EXPECT_TRUE(provider->accepts_password_only());
  EXPECT_EQ(provider->vault_path(),
            std::filesystem::path("/home/u/.local/share/app/velmorant-vault.json"));
}

TEST(OsKeyProtection, WithoutASessionBusTheStoreIsUnavailable) {
  NoSessionBus no_bus;
  auto provider = secure_storage::make_os_provider("/v");
  auto r = provider->protect_key(Bytes(32, 1), "ctx");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), SecurityError::Kind::OsProtectionUnavailable);
  EXPECT_EQ(r.error().os_status(), -25291);
  // 38 bytes are the 6-byte prefix plus 32 zero bytes.
  Bytes handle(38, 0);
  std::copy_n("VLKC1:", 6, handle.begin());
  auto u = provider->unprotect_key(handle, "ctx");
  ASSERT_FALSE(u.has_value());
  EXPECT_EQ(u.error().os_status(), -25291);
}

}  // namespace
}  // namespace velmorant
