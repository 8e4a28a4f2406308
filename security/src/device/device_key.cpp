#include "device/device_key.hpp"

#include "common/random.hpp"

namespace velmorant {

Result<DeviceKey> DeviceKey::generate() {
  auto secret = os_random::secret(32);  // wiped when it goes out of scope
  if (!secret) return fail(SecurityError::crypto_failed());
  return DeviceKey(ed25519::SigningKey::from_seed(secret->bytes()));
}

DeviceKey DeviceKey::from_bytes(std::span<const std::uint8_t, 32> secret) {
  return DeviceKey(ed25519::SigningKey::from_seed(secret));
}

}  // namespace velmorant
