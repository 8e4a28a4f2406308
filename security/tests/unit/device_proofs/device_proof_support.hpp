#pragma once
// Builders for the service's signed texts used by the device-proof tests.
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "signing/ed25519.hpp"
#include "unit/core/core_fixture.hpp"

namespace velmorant::testing {

inline constexpr std::string_view kServerWalletId = "123e4567-e89b-12d3-a456-426614174000";
inline constexpr std::string_view kOtherServerWalletId = "123e4567-e89b-12d3-a456-426614174001";
inline constexpr std::int64_t kStartUnixMs = 1700000000000;  // the fixture's wall clock

// Base64 payload and base64 signature of a JSON value's compact text.
inline std::pair<std::string, std::string> signed_payload(const json::Value& payload, const ed25519::SigningKey& key) {
  const std::string text = json::write(payload);
  return {codec::base64_encode(as_bytes(text)), codec::base64_encode(key.sign(as_bytes(text)))};
}

// Public keys of wallet records are standard base64.
inline bool signature_verifies(std::string_view public_key_base64, std::string_view message,
                               std::string_view signature_base64) {
  const auto key = codec::base64_decode(public_key_base64);
  const auto signature = codec::base64_decode(signature_base64);
  return key && signature && ed25519::verify_strict(*key, as_bytes(message), *signature);
}

// A session with an unlocked wallet bound to the service wallet.
class BoundCoreFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    wallet_id = unlocked_wallet();
    ASSERT_TRUE(core->bind_server_wallet(wallet_id, std::string(kServerWalletId)));
    device_key = core->public_wallet_info()->device_public_key;
  }

  std::int64_t now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.wall.time_since_epoch()).count();
  }

  std::string wallet_id;
  std::string device_key;
};

}  // namespace velmorant::testing
