/*
 * Checks that ConfigurableProvider changes just the answers it is given options for and still
 * stores and returns keys.
 */
#include "secure_storage/configurable_provider.hpp"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(ConfigurableProvider, OverridesOnlyWhatItIsTold) {
  testing::ConfigurableProvider disabled("/v", {.is_enabled = false, .accepts_password_only = false});
  EXPECT_FALSE(disabled.is_enabled());
  EXPECT_FALSE(disabled.accepts_password_only());
  EXPECT_EQ(disabled.protection_identifier(), "macos-keychain-current-user-v1");
  EXPECT_EQ(disabled.vault_path(), std::filesystem::path("/v"));

  // The identifier is a label with no part in storing: a key still becomes one item, and the same
  // handle and context bring its 32 bytes back.
  testing::ConfigurableProvider other("/v", {.protection_identifier = "other-v1"});
  EXPECT_TRUE(other.is_enabled());
  EXPECT_EQ(other.protection_identifier(), "other-v1");
  const Bytes key(32, 9);
  auto handle = other.protect_key(key, "ctx");
  ASSERT_TRUE(handle.has_value());
  EXPECT_EQ(other.keychain().item_count(), 1u);
  auto back = other.unprotect_key(*handle, "ctx");
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->equals(key));
}

}  // namespace
}  // namespace velmorant
