// Hostile JSON from outside (deep nesting, wide objects and arrays, long strings) is refused
// by every reader with its ordinary failure, never by a crash, and leaves the session working.
// The time of the refusals is printed by the hostile_json benchmark.
#include <gtest/gtest.h>

#include "common/codec.hpp"
#include "ipc/proof_tags.hpp"
#include "json/hostile_json.hpp"
#include "unit/device_proofs/device_proof_support.hpp"

namespace velmorant::testing {
namespace {

const std::vector<HostileText>& texts() {
  static const std::vector<HostileText> all = hostile_texts();
  return all;
}

TEST(HostileJson, EveryOutsideReaderRefusesEveryText) {
  for (const OutsideReader& reader : outside_readers())
    for (const HostileText& hostile : texts()) EXPECT_FALSE(reader.accepts(hostile.text)) << reader.name << ": " << hostile.name;
}

TEST(HostileJson, TheParserBuildsWideValuesAndRefusesDeepOnes) {
  for (const HostileText& hostile : texts()) {
    const auto parsed = json::parse(hostile.text);
    EXPECT_EQ(parsed.has_value(), !hostile.name.starts_with("nested")) << hostile.name;
  }
}

class HostileJsonSession : public BoundCoreFixture {};

TEST_F(HostileJsonSession, CommandsRefuseAndTheSessionAnswersTheNextOne) {
  using K = SecurityError::Kind;
  for (const HostileText& hostile : texts()) {
    SCOPED_TRACE(hostile.name);
    const std::string& text = hostile.text;
    EXPECT_TRUE(core->authorize_send(text, Secret::copy_of(kPassword)).error().is(K::InvalidSigningRequest));
    EXPECT_FALSE(core->consume_send_capability("capability", text, text, "private"));
    EXPECT_FALSE(core->sign_authorized_canonical_authorization(text, text, "capability", text));
    const auto written = core->write_contacts_v2(wallet_id, kServerWalletId, device_key, std::nullopt, Secret::copy_of(text));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), contacts_store::Code::invalid);
    EXPECT_FALSE(core->apply_signed_auto_lock_policy(codec::base64_encode(as_bytes(text)), ""));
    EXPECT_FALSE(core->prove_auto_lock_never(std::string(ipc::kAutoLockProofTag) + text, Secret::copy_of(kPassword)));
    EXPECT_FALSE(core->sign_auth_challenge(text));

    // The session still answers, still unlocked, with nothing counted.
    EXPECT_EQ(core->security_status().state, "UNLOCKED");
    EXPECT_TRUE(core->sign_auth_challenge("challenge"));
    EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  }
}

}  // namespace
}  // namespace velmorant::testing
