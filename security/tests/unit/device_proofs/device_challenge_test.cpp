// Generic device challenges and the recovery-device enrollment.
#include <gtest/gtest.h>

#include "ipc/proof_tags.hpp"
#include "unit/device_proofs/device_proof_support.hpp"

namespace velmorant::testing {
namespace {

class DeviceChallenge : public BoundCoreFixture {};

// The device key also signs auto-lock proofs, so signing a tagged text here would give out such a
// proof without the password that prove_auto_lock_never demands. The tag is therefore checked
// first, and the answer is the same whether the session is open, locked or on hold.
TEST_F(DeviceChallenge, ReservedTagsAreRefusedBeforeAnyOtherCheck) {
  // The tag is enough by itself: what follows may be nothing, valid JSON, or 5000 characters that
  // would also break the length limit.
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
  // The untagged text shows what the session check answers in this state, which proves that the
  // tagged ones were refused before it.
  EXPECT_EQ(core->sign_auth_challenge("hello").error(), SecurityError::wallet_locked());
  core->security_event_lock();
  for (const auto& text : reserved)
    EXPECT_EQ(core->sign_auth_challenge(text).error(), SecurityError::invalid_signing_request()) << text;
  EXPECT_EQ(core->sign_auth_challenge("hello").error(), SecurityError::security_hold());
}

TEST_F(DeviceChallenge, SignsOrdinaryChallengesWithTheDeviceKey) {
  // Near misses that must still be signed: the match needs the complete tag, line feed included,
  // at the very first byte. The last text has 4096 bytes, the greatest length accepted.
  const std::vector<std::string> signed_texts = {
      "login challenge 42",
      std::string("x").append(ipc::kAutoLockProofTag),     // the tag after the first byte
      std::string(ipc::kAutoLockProofTag).substr(0, 28),  // the tag line without its line feed
      std::string(4096, 'a'),
  };
  for (const auto& text : signed_texts) {
    auto signature = core->sign_auth_challenge(text);
    ASSERT_TRUE(signature) << text;
    // A 64-byte signature in padded base64 takes 88 characters.
    EXPECT_EQ(signature->signature.size(), 88u);
    EXPECT_TRUE(signature_verifies(device_key, text, signature->signature)) << text;
  }
}

// An open session signs 1 to 4096 bytes. Unlike the reserved tags, the length is looked at after
// the session, so a locked one answers wallet_locked for the same texts.
TEST_F(DeviceChallenge, RefusesEmptyAndOverlongChallengesAfterTheSessionCheck) {
  EXPECT_EQ(core->sign_auth_challenge("").error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(core->sign_auth_challenge(std::string(4097, 'a')).error(), SecurityError::invalid_signing_request());
  core->lock_wallet();
  EXPECT_EQ(core->sign_auth_challenge("").error(), SecurityError::wallet_locked());
  EXPECT_EQ(core->sign_auth_challenge(std::string(4097, 'a')).error(), SecurityError::wallet_locked());
}

// The device key never signs a text that some JSON reader takes for a customer policy: a text
// that may read as an object or array is signed only when the strict reader reads all of it
// and finds no customer policy. Everything else is signed as it is.
TEST_F(DeviceChallenge, RefusesEveryTextThatMayReadAsACustomerPolicy) {
  // The head must end just after a member's colon; the arrays become its value and the final brace
  // closes the object. A depth of 8 gives eight opening brackets, eight closing ones and the
  // brace. With depth 64 the object itself makes 65 levels.
  const auto nested = [](std::string_view head, int depth) {
    return std::string(head) + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  struct Case {
    std::string label;
    std::string text;
    bool refused;
  };
  // Duplicate names are refused in both orders because JSON readers differ on which one they keep.
  // Comments, single quotes and odd blanks are refused because a lenient reader may skip or accept
  // them. The 2048 deep arrays total 4096 bytes, so depth and not length stops them. The accepted
  // objects and arrays parse strictly and have no top-level kind that equals customer exactly,
  // case and blanks included.
  const std::vector<Case> cases = {
      {"customer policy", R"({"kind":"customer","walletId":"w","amountSats":1})", true},
      {"blanks around it", R"(  {"amountSats":1,"kind":"customer"}  )", true},
      {"duplicate kind, customer last", R"({"kind":"private","kind":"customer"})", true},
      {"duplicate kind, customer first", R"({"kind":"customer","kind":"private"})", true},
      {"escaped member name", R"({"\u006bind":"customer"})", true},
      {"escaped value", R"({"kind":"\u0063ustomer"})", true},
      {"member nested 65 deep", nested(R"({"kind":"customer","m":)", 64), true},
      {"lone surrogate", R"({"kind":"customer","note":"\ud800"})", true},
      {"byte order mark", "\xEF\xBB\xBF" R"({"kind":"customer"})", true},
      {"no-break space", "\xC2\xA0" R"({"kind":"customer"})", true},
      {"ideographic space", "\xE3\x80\x80" R"({"kind":"customer"})", true},
      {"leading control character", "\x01" R"({"kind":"customer"})", true},
      {"trailing garbage", R"({"kind":"customer"} trailing)", true},
      {"trailing NUL", std::string(R"({"kind":"customer"})") + '\0' + "x", true},
      {"two values", R"({"kind":"customer"}{"kind":"private"})", true},
      {"unterminated", R"({"kind":"customer")", true},
      {"block comment first", R"(/* c */ {"kind":"customer"})", true},
      {"line comment first", "// c\n" R"({"kind":"customer"})", true},
      {"single quotes", R"({'kind':'customer'})", true},
      {"unquoted name", R"({kind:"customer"})", true},
      {"arrays 2048 deep", std::string(2048, '[') + std::string(2048, ']'), true},
      {"other kind", R"({"kind":"Customer"})", false},
      {"kind with a blank", R"({"kind":"customer "})", false},
      {"kind in an array", R"({"kind":["customer"]})", false},
      {"nested policy", R"({"policy":{"kind":"customer"}})", false},
      {"policy in an array", R"([{"kind":"customer"}])", false},
      {"shallow nesting", nested(R"({"m":)", 8), false},
      {"a JSON string", R"("customer")", false},
      {"text before the brace", R"(x{"kind":"customer"})", false},
      {"the service's form", "VELMORANT-DEVICE-CHALLENGE-v1\nc0ffee\nwallet\ndevice\n2030-01-01T00:00:00.000Z", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto signature = core->sign_auth_challenge(c.text);
    if (c.refused) {
      ASSERT_FALSE(signature);
      EXPECT_EQ(signature.error(), SecurityError::invalid_signing_request());
    } else {
      ASSERT_TRUE(signature) << signature.error().message();
      // The signature is checked against the text as given, so nothing was trimmed or rewritten
      // before signing.
      EXPECT_TRUE(signature_verifies(device_key, c.text, signature->signature));
    }
  }
}

TEST_F(DeviceChallenge, AWatchOnlySelectionSignsNothing) {
  // A watch-only selection leaves the session locked: nothing can sign.
  ASSERT_TRUE(core->import_watch_only("tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", "address", "signet", "Watch"));
  EXPECT_EQ(core->sign_auth_challenge("hello").error(), SecurityError::wallet_locked());
}

// Enrollment is signed with the wallet's identity key, while challenges use the device key. The
// device key appears only inside the signed text, and it must be the one of this device.
TEST_F(DeviceChallenge, EnrollmentIsSignedByTheIdentityKeyForThisDeviceOnly) {
  const auto info = core->public_wallet_info();
  ASSERT_TRUE(info);
  std::string other = device_key;
  // Changes exactly one character, whatever the first one is, so the key differs while its length
  // stays the same.
  other[0] = other[0] == 'a' ? 'b' : 'a';
  EXPECT_EQ(core->sign_recovery_enrollment(kServerWalletId, other, "nonce", "2030-01-01T00:00:00Z").error(),
            SecurityError::invalid_signing_request());
  EXPECT_EQ(core->sign_recovery_enrollment("short", device_key, "nonce", "2030-01-01T00:00:00Z").error(),
            SecurityError::invalid_signing_request());
  auto signature = core->sign_recovery_enrollment(kServerWalletId, device_key, "nonce", "2030-01-01T00:00:00Z");
  ASSERT_TRUE(signature);
  // Five fields joined by line feeds, with none at the end. The verifier must rebuild this text
  // byte for byte, so the order and the separators are part of the format.
  const std::string text = "VELMORANT-RECOVERY-DEVICE-ENROLL-v1\n" + std::string(kServerWalletId) + "\n" + device_key +
                           "\nnonce\n2030-01-01T00:00:00Z";
  EXPECT_TRUE(signature_verifies(info->wallet_identity_public_key, text, signature->signature));
  core->lock_wallet();
  EXPECT_EQ(core->sign_recovery_enrollment(kServerWalletId, device_key, "nonce", "x").error(),
            SecurityError::wallet_locked());
}

}  // namespace
}  // namespace velmorant::testing
