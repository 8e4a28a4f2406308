/*
 * Generates two device keys, rebuilds the first from its 32 secret bytes, and checks that the
 * rebuilt key verifies the first key's signature while the second does not.
 */
#include "device/device_key.hpp"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(DeviceKey, GeneratedKeysAreRandomAndRestoreFromTheirSecret) {
  auto a = DeviceKey::generate();
  auto b = DeviceKey::generate();
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_NE(a->public_key(), b->public_key());
  ASSERT_EQ(a->secret().size(), 32u);
  std::array<std::uint8_t, 32> secret{};
  std::copy(a->secret().begin(), a->secret().end(), secret.begin());
  const DeviceKey restored = DeviceKey::from_bytes(secret);
  EXPECT_EQ(restored.public_key(), a->public_key());
  const auto sig = a->sign(as_bytes("challenge"));
  EXPECT_TRUE(ed25519::verify_strict(restored.public_key(), as_bytes("challenge"), sig));
  EXPECT_FALSE(ed25519::verify_strict(b->public_key(), as_bytes("challenge"), sig));
  // Read before the move: into_signing_key takes a's key over, so a cannot be asked for it
  // afterwards.
  const auto pub = a->public_key();
  ed25519::SigningKey key = std::move(*a).into_signing_key();
  EXPECT_EQ(key.public_key(), pub);
}

}  // namespace
}  // namespace velmorant
