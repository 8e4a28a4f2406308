// Generic device challenges and the recovery-device enrollment.
#include <gtest/gtest.h>

#include "ipc/proof_tags.hpp"
#include "unit/device_proofs/device_proof_support.hpp"

namespace velmorant::testing {
namespace {

class DeviceChallenge : public BoundCoreFixture {};

TEST_F(DeviceChallenge, ReservedTagsAreRefusedBeforeAnyOtherCheck) {
  const std::vector<std::string> reserved = {
      std::string(ipc::kAutoLockProofTag),
      std::string(ipc::kAutoLockProofTag) + R"({"expiresAt":1})",
      std::string(ipc::kProfileNameProofTag),
      std::string(ipc::kProfileNameProofTag) + "{}",
      std::string(ipc::kProfileNameProofTag) + std::string(5000, 'x'),
  };
  for (const auto& text : reserved) {
    EXPECT_EQ(core->sign_auth_challenge(text).error(), SecurityError::invalid_signing_request()) << text;
  }
  core->lock_wallet();
  for (const auto& text : reserved)
    EXPECT_EQ(core->sign_auth_challenge(text).error(), SecurityError::invalid_signing_request()) << text;
  EXPECT_EQ(core->sign_auth_challenge("hello").error(), SecurityError::wallet_locked());
  core->security_event_lock();
  for (const auto& text : reserved)
    EXPECT_EQ(core->sign_auth_challenge(text).error(), SecurityError::invalid_signing_request()) << text;
  EXPECT_EQ(core->sign_auth_challenge("hello").error(), SecurityError::security_hold());
}

TEST_F(DeviceChallenge, SignsOrdinaryChallengesWithTheDeviceKey) {
  const std::vector<std::string> signed_texts = {
      "login challenge 42",
      "x" + std::string(ipc::kAutoLockProofTag),           // the tag after the first byte
      std::string(ipc::kAutoLockProofTag).substr(0, 28),  // the tag line without its line feed
      std::string(4096, 'a'),
  };
  for (const auto& text : signed_texts) {
    auto signature = core->sign_auth_challenge(text);
    ASSERT_TRUE(signature) << text;
    EXPECT_EQ(signature->signature.size(), 88u);
    EXPECT_TRUE(signature_verifies(device_key, text, signature->signature)) << text;
  }
}

TEST_F(DeviceChallenge, RefusesEmptyAndOverlongChallengesAfterTheSessionCheck) {
  EXPECT_EQ(core->sign_auth_challenge("").error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(core->sign_auth_challenge(std::string(4097, 'a')).error(), SecurityError::invalid_signing_request());
  core->lock_wallet();
  EXPECT_EQ(core->sign_auth_challenge("").error(), SecurityError::wallet_locked());
  EXPECT_EQ(core->sign_auth_challenge(std::string(4097, 'a')).error(), SecurityError::wallet_locked());
}

TEST_F(DeviceChallenge, RefusesCustomerPoliciesOnly) {
  struct Case {
    std::string text;
    bool refused;
  };
  const std::vector<Case> cases = {
      {R"({"kind":"customer","walletId":"w","amountSats":1})", true},
      {R"(  {"amountSats":1,"kind":"customer"}  )", true},
      {R"({"kind":"private","kind":"customer"})", true},
      {R"({"kind":"customer","kind":"private"})", true},
      {R"({"kind":"Customer"})", false},
      {R"({"kind":"customer "})", false},
      {R"({"kind":["customer"]})", false},
      {R"({"policy":{"kind":"customer"}})", false},
      {R"([{"kind":"customer"}])", false},
      {R"({"kind":"customer"} trailing)", false},
      {R"({"kind":"customer")", false},
      {R"("customer")", false},
  };
  for (const auto& c : cases) {
    auto signature = core->sign_auth_challenge(c.text);
    if (c.refused) {
      ASSERT_FALSE(signature) << c.text;
      EXPECT_EQ(signature.error(), SecurityError::invalid_signing_request()) << c.text;
    } else {
      ASSERT_TRUE(signature) << c.text;
      EXPECT_TRUE(signature_verifies(device_key, c.text, signature->signature)) << c.text;
    }
  }
}

TEST_F(DeviceChallenge, DeeplyNestedTextsAreSignedLikeAnyOther) {
  const std::string arrays = std::string(2048, '[') + std::string(2048, ']');
  const std::string objects = [] {
    std::string text;
    for (int i = 0; i < 500; ++i) text += R"({"a":)";
    text += "1";
    text += std::string(500, '}');
    return text;
  }();
  for (const auto& text : {arrays, objects}) {
    auto signature = core->sign_auth_challenge(text);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(signature_verifies(device_key, text, signature->signature));
  }
}

TEST_F(DeviceChallenge, AWatchOnlySelectionSignsNothing) {
  // A watch-only selection leaves the session locked: nothing can sign.
  ASSERT_TRUE(core->import_watch_only("tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", "address", "signet", "Watch"));
  EXPECT_EQ(core->sign_auth_challenge("hello").error(), SecurityError::wallet_locked());
}

TEST_F(DeviceChallenge, EnrollmentIsSignedByTheIdentityKeyForThisDeviceOnly) {
  const auto info = core->public_wallet_info();
  ASSERT_TRUE(info);
  std::string other = device_key;
  other[0] = other[0] == 'a' ? 'b' : 'a';
  EXPECT_EQ(core->sign_recovery_enrollment(kServerWalletId, other, "nonce", "2030-01-01T00:00:00Z").error(),
            SecurityError::invalid_signing_request());
  EXPECT_EQ(core->sign_recovery_enrollment("short", device_key, "nonce", "2030-01-01T00:00:00Z").error(),
            SecurityError::invalid_signing_request());
  auto signature = core->sign_recovery_enrollment(kServerWalletId, device_key, "nonce", "2030-01-01T00:00:00Z");
  ASSERT_TRUE(signature);
  const std::string text = "VELMORANT-RECOVERY-DEVICE-ENROLL-v1\n" + std::string(kServerWalletId) + "\n" + device_key +
                           "\nnonce\n2030-01-01T00:00:00Z";
  EXPECT_TRUE(signature_verifies(info->wallet_identity_public_key, text, signature->signature));
  core->lock_wallet();
  EXPECT_EQ(core->sign_recovery_enrollment(kServerWalletId, device_key, "nonce", "x").error(),
            SecurityError::wallet_locked());
}

}  // namespace
}  // namespace velmorant::testing
