/*
 * Pins the exact JSON bytes that write_json produces for the results of commands: member names,
 * their order, no blanks, and integers without quotes. Results that carry a Secret are written
 * into a Secret and read back here through view(), while the others give a plain string. Both
 * kinds must escape strings just as json::write does, so the expected text can be built from that
 * writer.
 */
#include "ipc/command_results.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace velmorant::ipc {
namespace {

TEST(CommandResults, NewSessionStatusIsWrittenInMemberOrder) {
  // Both auto-lock members come from the one policy argument: FifteenMinutes gives 15 * 60 = 900
  // seconds and the text "15m".
  const SecurityStatus s = SecurityStatus::make(
      LockState::Locked, "MACOS_KEYCHAIN_IMPLEMENTED_NATIVE_ACCEPTANCE_REQUIRED", AutoLockPolicy::FifteenMinutes);
  EXPECT_EQ(write_json(s),
            "{\"state\":\"LOCKED\",\"native_boundary\":true,\"vault_protection\":\"Argon2id + AES-256-GCM\","
            "\"os_secure_storage\":\"MACOS_KEYCHAIN_IMPLEMENTED_NATIVE_ACCEPTANCE_REQUIRED\","
            "\"auto_lock_seconds\":900,\"auto_lock_policy\":\"15m\"}");
}

TEST(CommandResults, StatusStatesAndPolicies) {
  struct Case {
    LockState state;
    AutoLockPolicy policy;
    const char* expected;
  };
  // Never is written as 0 seconds, so a reader must not take zero to mean locking at once; the
  // policy text tells them apart. Thirty minutes gives 1800 and one hour 3600.
  for (const Case& c : {
           Case{LockState::Unlocked, AutoLockPolicy::Never,
                R"({"state":"UNLOCKED","native_boundary":true,"vault_protection":"Argon2id + AES-256-GCM","os_secure_storage":"X","auto_lock_seconds":0,"auto_lock_policy":"never"})"},
           Case{LockState::SecurityHold, AutoLockPolicy::ThirtyMinutes,
                R"({"state":"SECURITY_HOLD","native_boundary":true,"vault_protection":"Argon2id + AES-256-GCM","os_secure_storage":"X","auto_lock_seconds":1800,"auto_lock_policy":"30m"})"},
           Case{LockState::Locked, AutoLockPolicy::OneHour,
                R"({"state":"LOCKED","native_boundary":true,"vault_protection":"Argon2id + AES-256-GCM","os_secure_storage":"X","auto_lock_seconds":3600,"auto_lock_policy":"1h"})"},
       }) {
    EXPECT_EQ(write_json(SecurityStatus::make(c.state, "X", c.policy)), c.expected);
  }
}

TEST(CommandResults, SignedPayloadAndProfileNameProof) {
  EXPECT_EQ(write_json(SignedPayload{"c2lnbmF0dXJl"}), R"({"signature":"c2lnbmF0dXJl"})");
  // These names are in camel case while the status uses snake case, so the spelling belongs to
  // each result and no common rule can be applied.
  EXPECT_EQ(write_json(ProfileNameProof{"00ff", "c2ln"}), R"({"nativeNonce":"00ff","signature":"c2ln"})");
}

TEST(CommandResults, RestorePreparationWritesTheExpiryAsABareInteger) {
  // The input holds a real line feed. In the raw literal below, \n is a backslash and an n, which
  // is the escaped form.
  EXPECT_EQ(write_json(RestorePreparation{"ab", "REQ\nline", "cHJvb2Y=", 1700000300000}),
            R"({"attemptId":"ab","request":"REQ\nline","proof":"cHJvb2Y=","expiresAtUnixMs":1700000300000})");
  EXPECT_EQ(write_json(RestorePreparation{"", "", "", -5}),
            R"({"attemptId":"","request":"","proof":"","expiresAtUnixMs":-5})");
  // The lowest 64-bit value has no positive counterpart, so a writer that negated it before
  // printing digits would overflow.
  EXPECT_EQ(write_json(RestorePreparation{"", "", "", std::numeric_limits<std::int64_t>::min()}),
            R"({"attemptId":"","request":"","proof":"","expiresAtUnixMs":-9223372036854775808})");
}

TEST(CommandResults, RecoveryPackageResult) {
  // The quote and the backslash each gain a backslash, so the secret goes through the same
  // escaping as ordinary text.
  RecoveryPackageResult r{"UEtH", Secret::copy_of(std::string_view("key\"with\\quote"))};
  const Secret text = write_json(r);
  EXPECT_EQ(text.view(), R"({"package":"UEtH","recoveryKey":"key\"with\\quote"})");
}

TEST(CommandResults, StagedCreateWalletResult) {
  PublicWalletInfo info;
  info.wallet_id = "0123456789abcdef0123456789abcdef";
  info.wallet_name = "Daily";
  info.crypto_suite = std::string(kClassicalSuite);
  StagedCreateWalletResult r;
  r.wallet = info.clone();
  // Three words are enough because the writer checks nothing against them: the indices 11 and 20
  // below lie outside this list and are still written as given.
  for (const char* w : {"abandon", "ability", "able"}) r.recovery_words.push_back(Secret::copy_of(std::string_view(w)));
  r.verification_indices = {3, 11, 20};
  const Secret text = write_json(r);
  // The wallet part is compared with its own write_json, so this test pins how it is nested and
  // not which members it has.
  EXPECT_EQ(text.view(), "{\"wallet\":" + write_json(info) +
                             ",\"recovery_words\":[\"abandon\",\"ability\",\"able\"],"
                             "\"verification_indices\":[3,11,20]}");

  // Empty lists must appear as [] and not be left out.
  StagedCreateWalletResult empty;
  empty.wallet = info.clone();
  EXPECT_EQ(write_json(empty).view(),
            "{\"wallet\":" + write_json(info) + ",\"recovery_words\":[],\"verification_indices\":[]}");
}

TEST(CommandResults, StringsUseStandardJsonEscapingOnly) {
  // The length 15 is given because the text is counted by bytes. It mixes characters that must be
  // escaped with ones that must stay raw: the slash, 0x7f and the multi-byte characters.
  const std::string tricky = std::string("q\"b\\s/ \x01\x1f\x7f\b\f\n\r\t", 15) + "\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91";
  // The same escaping as the project's JSON writer.
  const std::string expected = json::write(json::Value(tricky));
  EXPECT_EQ(write_json(SignedPayload{tricky}), "{\"signature\":" + expected + "}");
  EXPECT_EQ(expected, "\"q\\\"b\\\\s/ \\u0001\\u001f\x7f\\b\\f\\n\\r\\t\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91\"");
  RecoveryPackageResult r{tricky, Secret::copy_of(std::string_view(tricky))};
  EXPECT_EQ(write_json(r).view(), "{\"package\":" + expected + ",\"recoveryKey\":" + expected + "}");
  // Output is always valid JSON that parses back to the same texts.
  auto parsed = json::parse(write_json(r).view());
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)["package"].get<std::string>(), tricky);
}

TEST(CommandResults, InvalidUtf8IsNeverWrittenRaw) {
  // 0xff can never occur in UTF-8, and 0xc3 opens a two-byte character that the text ends without
  // finishing. Each becomes U+FFFD, the bytes EF BF BD. The literal is split so that b is not read
  // as part of the hex escape.
  const std::string bad = "a\xff" "b\xc3";
  const std::string out = write_json(SignedPayload{bad});
  EXPECT_EQ(out, "{\"signature\":\"a\xef\xbf\xbd" "b\xef\xbf\xbd\"}");
  EXPECT_TRUE(json::parse(out).has_value());
}

}  // namespace
}  // namespace velmorant::ipc
