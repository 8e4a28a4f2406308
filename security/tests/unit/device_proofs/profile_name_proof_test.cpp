// The profile display name: the device proof for a signed request and the grant for it.
#include <gtest/gtest.h>

#include "common/hash.hpp"
#include "ipc/proof_tags.hpp"
#include "unit/device_proofs/device_proof_support.hpp"
#include "vault/profile_name_grant.hpp"

namespace velmorant::testing {
namespace {

using namespace std::chrono_literals;

// Both salts have the same length, so a case that passes kOtherSalt differs from the default in
// its content alone.
const std::string kSalt(64, 'a');
const std::string kOtherSalt(64, 'b');
constexpr std::string_view kName = "Ada Lovelace";

// Carries a name through the full exchange. request() builds the text, prove() signs it and gets a
// nonce from the core, proof_hash() digests text and nonce, grant() puts that digest in a payload,
// and apply() signs the payload and hands it back. The core holds one pending proof between
// prove() and apply().
class ProfileNameProof : public BoundCoreFixture {
 protected:
  // Dereferences the result unchecked, so name and salt must be ones the store accepts.
  std::string commitment(std::string_view name = kName, std::string_view salt = kSalt) const {
    return *profile_name_store::profile_name_commitment(name, salt);
  }

  // The tag stands directly before the JSON and is signed with it. The commitment is made from
  // kName and kSalt, so a test that proves or applies another name or salt meets a mismatch.
  std::string request(std::int64_t expires_at) const {
    json::Value v = json::Value::object();
    v["walletId"] = std::string(kServerWalletId);
    v["nameCommitment"] = commitment();
    v["devicePublicKey"] = device_key;
    v["expiresAt"] = expires_at;
    return std::string(ipc::kProfileNameProofTag) + json::write(v);
  }
  // Sixty seconds lies well inside the 125 s window. The expiry follows the clock, so tests keep
  // the text in a variable when they need the same bytes again.
  std::string request() const { return request(now_ms() + 60000); }
  std::string sign(std::string_view text) const { return codec::base64_encode(profile_key.sign(as_bytes(text))); }

  // Signs exactly the text it passes and reads the generation at the moment of the call. Tests
  // that need an old generation or a signature that does not fit call the core directly.
  std::expected<ipc::ProfileNameProof, std::string> prove(const std::string& text, std::string_view name = kName,
                                                          std::string_view salt = kSalt,
                                                          std::string_view password = kPassword) {
    return core->prove_profile_name(core->generation, text, sign(text), name, salt, Secret::copy_of(password));
  }

  // Digests the request, a newline and the nonce, the same bytes that the proof's signature
  // covers. Every new nonce therefore gives a new hash, even for an unchanged request.
  static std::string proof_hash(const std::string& text, const ipc::ProfileNameProof& proof) {
    return codec::hex_encode(hash::sha256(as_bytes(text + "\n" + proof.native_nonce)));
  }

  // A grant that fits the default name and lives 15 s. The hash is a parameter so that a test can
  // pass one that belongs to no current proof.
  json::Value grant(std::string_view proof_hash_hex) const {
    json::Value v = json::Value::object();
    v["domain"] = std::string(profile_name_store::kGrantDomain);
    v["walletId"] = std::string(kServerWalletId);
    v["devicePublicKey"] = device_key;
    v["proofHash"] = std::string(proof_hash_hex);
    v["nameCommitment"] = commitment();
    v["issuedAt"] = now_ms();
    v["expiresAt"] = now_ms() + 15000;
    v["mfaRequired"] = false;
    v["factor"] = "none";
    return v;
  }

  // Signs after the caller's edits, so a changed grant still carries a signature over its own text
  // and is refused for what it says.
  Result<std::string> apply(const json::Value& payload, std::string_view name = kName,
                            std::string_view salt = kSalt) {
    const auto [text, signature] = signed_payload(payload, profile_key);
    return core->apply_profile_name(name, salt, text, signature);
  }
};

TEST_F(ProfileNameProof, AProvenNameIsStoredUnderTheGrant) {
  // Until a grant is applied, the display name falls back to the wallet name.
  EXPECT_EQ(*core->profile_display_name(), core->public_wallet_info()->wallet_name);
  const std::string text = request();
  const std::uint64_t before = core->generation;
  auto proof = prove(text);
  ASSERT_TRUE(proof) << proof.error();
  EXPECT_EQ(core->generation, before);  // a proof never advances it
  EXPECT_EQ(proof->native_nonce.size(), 64u);
  EXPECT_TRUE(signature_verifies(device_key, text + "\n" + proof->native_nonce, proof->signature));
  ASSERT_TRUE(core->has_pending_profile_name());

  // A hash over the request alone does not match the proof.
  EXPECT_EQ(apply(grant(codec::hex_encode(hash::sha256(as_bytes(text))))).error(),
            SecurityError::invalid_signing_request());
  // The refused apply has used the proof up, which is why the test proves again before it applies
  // the right grant.
  EXPECT_FALSE(core->has_pending_profile_name());

  // The request text may be proven more than once while it is valid; it is the pending proof that
  // is single use.
  auto again = prove(text);
  ASSERT_TRUE(again);
  const json::Value payload = grant(proof_hash(text, *again));
  auto stored = apply(payload);
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(*stored, kName);
  EXPECT_EQ(*core->profile_display_name(), kName);
  EXPECT_EQ(apply(payload).error(), SecurityError::invalid_signing_request());  // single use
}

TEST_F(ProfileNameProof, AStaleGenerationIsRejectedAndLeavesThePendingProof) {
  const std::string text = request();
  ASSERT_TRUE(prove(text));
  const std::uint64_t read = core->generation;
  // The generation is unsigned, so read - 1 differs from the current number even if that number is
  // 0.
  auto stale = core->prove_profile_name(read - 1, text, sign(text), kName, kSalt, Secret::copy_of(kPassword));
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), "PROFILE_AUTHORIZATION_REJECTED");
  EXPECT_TRUE(core->has_pending_profile_name());

  core->cancel_profile_name();  // a page load between the command's read and the core call
  // Text, signature and password are still good here. The refusal shows that the cancel changed
  // the generation, so a number read before it no longer counts.
  auto after_load = core->prove_profile_name(read, text, sign(text), kName, kSalt, Secret::copy_of(kPassword));
  ASSERT_FALSE(after_load);
  EXPECT_EQ(after_load.error(), "PROFILE_AUTHORIZATION_REJECTED");
}

TEST_F(ProfileNameProof, ANewerProofReplacesTheEarlierOne) {
  const std::string text = request();
  auto first = prove(text);
  auto second = prove(text);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->native_nonce, second->native_nonce);
  // The pending proof now has the second nonce, so the first hash cannot match. The failed attempt
  // drops the second proof as well.
  EXPECT_EQ(apply(grant(proof_hash(text, *first))).error(), SecurityError::invalid_signing_request());
  EXPECT_FALSE(core->has_pending_profile_name());
}

TEST_F(ProfileNameProof, AMismatchedGrantFailsAndUsesTheProofUp) {
  std::string other_device = device_key;
  // The choice between two letters makes sure that the key really changes, whatever character it
  // had, while its length stays the same.
  other_device[2] = other_device[2] == 'A' ? 'B' : 'A';
  // edit changes the grant before it is signed, and the applied values go to the core beside it,
  // so a case can put the mismatch on either side.
  struct Case {
    std::string name;
    std::function<json::Value(json::Value)> edit;
    std::string applied_name;
    std::string applied_salt;
  };
  const std::vector<Case> cases = {
      {"another server wallet", [](json::Value v) { v["walletId"] = std::string(kOtherServerWalletId); return v; },
       std::string(kName), kSalt},
      {"another device key", [&](json::Value v) { v["devicePublicKey"] = other_device; return v; },
       std::string(kName), kSalt},
      {"another name", [](json::Value v) { return v; }, "Grace Hopper", kSalt},
      {"another salt", [](json::Value v) { return v; }, std::string(kName), kOtherSalt},
      {"issued 2001 ms ahead", [&](json::Value v) {
         // The life stays 15000 ms (17001 - 2001), which leaves the issue time, 1 ms past the
         // allowed lead, as the only thing wrong.
         v["issuedAt"] = now_ms() + 2001;
         v["expiresAt"] = now_ms() + 17001;
         return v;
       }, std::string(kName), kSalt},
      {"expired", [&](json::Value v) {
         v["issuedAt"] = now_ms() - 15000;
         // An expiry equal to the current time already counts as expired.
         v["expiresAt"] = now_ms();
         return v;
       }, std::string(kName), kSalt},
  };
  const std::string text = request();
  for (const auto& c : cases) {
    // Each case needs its own proof, because the refusal before it consumed the last one.
    auto proof = prove(text);
    ASSERT_TRUE(proof) << c.name;
    EXPECT_EQ(apply(c.edit(grant(proof_hash(text, *proof))), c.applied_name, c.applied_salt).error(),
              SecurityError::invalid_signing_request())
        << c.name;
    EXPECT_FALSE(core->has_pending_profile_name()) << c.name;
  }
  EXPECT_EQ(*core->profile_display_name(), core->public_wallet_info()->wallet_name);

  // Issued exactly 2000 ms ahead is accepted.
  auto proof = prove(text);
  ASSERT_TRUE(proof);
  json::Value ahead = grant(proof_hash(text, *proof));
  // Both times move together, so the life is again 15000 ms and the case tests just the edge of
  // the allowed lead.
  ahead["issuedAt"] = now_ms() + 2000;
  ahead["expiresAt"] = now_ms() + 17000;
  EXPECT_TRUE(apply(ahead));
}

TEST_F(ProfileNameProof, TheRequestWindowIs125Seconds) {
  struct Case {
    std::string name;
    std::string text;
    bool accepted;
  };
  std::string fractional = request();
  // The searched text is 12 characters long, so the position is that of the first digit. The
  // expiry is the last member, and the next brace therefore ends it: 5000} becomes 5000.0}, the
  // same value but no longer an integer.
  const auto at = fractional.find("\"expiresAt\":") + 12;
  fractional.insert(fractional.find('}', at), ".0");
  const std::vector<Case> cases = {
      {"at the window's end", request(now_ms() + 125000), true},
      {"one ms later", request(now_ms() + 125001), false},
      {"now", request(now_ms()), false},
      {"fractional", fractional, false},
  };
  for (const auto& c : cases) {
    auto proof = prove(c.text);
    EXPECT_EQ(proof.has_value(), c.accepted) << c.name;
    if (!proof) {
      EXPECT_EQ(proof.error(), "PROFILE_AUTHORIZATION_REJECTED") << c.name;
    }
  }

  // The pending proof lives as long as the request: here 125 s.
  const std::string text = request(now_ms() + 125000);
  auto proof = prove(text);
  ASSERT_TRUE(proof);
  // One millisecond of the 125000 is left, so the first clean-up must keep the proof and the
  // second, at the exact expiry, must drop it.
  advance(124999ms);
  core->clear_expired_pending_secrets();
  EXPECT_TRUE(core->has_pending_profile_name());
  advance(1ms);
  const std::uint64_t before = core->generation;
  core->clear_expired_pending_secrets();
  EXPECT_FALSE(core->has_pending_profile_name());
  // Dropping an expired proof advances the generation, unlike making one.
  EXPECT_EQ(core->generation, before + 1);
}

TEST_F(ProfileNameProof, AnExpiredProofCannotBeApplied) {
  const std::string text = request(now_ms() + 30000);
  auto proof = prove(text);
  ASSERT_TRUE(proof);
  // The grant is built after this step and is fresh, so the refusal comes from the age of the
  // proof. The test runs no clean-up first: apply has to notice the expiry itself.
  advance(30000ms);
  EXPECT_EQ(apply(grant(proof_hash(text, *proof))).error(), SecurityError::invalid_signing_request());
  EXPECT_FALSE(core->has_pending_profile_name());
}

TEST_F(ProfileNameProof, RefusedRequests) {
  std::string tampered = request();
  tampered.push_back(' ');  // same JSON, one byte more than was signed
  std::string long_request = request();
  // The added member costs 9 characters besides its padding. A request of 300 bytes gets 1740
  // letters, and 300 + 9 + 1740 is 2049. Extra members are accepted further down, so it is the
  // length that is refused.
  long_request.insert(long_request.size() - 1, R"(,"pad":")" + std::string(2049 - long_request.size() - 9, 'p') + "\"");
  ASSERT_EQ(long_request.size(), 2049u);
  const std::string text = request();
  const auto rejected = [&](std::expected<ipc::ProfileNameProof, std::string> r) {
    return !r && r.error() == "PROFILE_AUTHORIZATION_REJECTED";
  };
  EXPECT_TRUE(rejected(core->prove_profile_name(core->generation, tampered, sign(request()), kName, kSalt,
                                                Secret::copy_of(kPassword))));
  EXPECT_TRUE(rejected(prove(long_request)));
  EXPECT_TRUE(rejected(core->prove_profile_name(core->generation, text, sign(text) + "A", kName, kSalt,
                                                Secret::copy_of(kPassword))));
  EXPECT_TRUE(rejected(prove(text, "Grace Hopper")));  // not the committed name
  // Extra members in another order are fine when they are exactly what was signed.
  std::string reordered(ipc::kProfileNameProofTag);
  // Written by hand because request() fixes both the members and their order.
  reordered.append(R"({"expiresAt":)").append(std::to_string(now_ms() + 5000));
  reordered.append(R"(,"extra":[1,2],"devicePublicKey":")").append(device_key);
  reordered.append(R"(","nameCommitment":")").append(commitment());
  reordered.append(R"(","walletId":")").append(kServerWalletId).append("\"}");
  EXPECT_TRUE(prove(reordered));
  // Refusals for a bad request or signature do not count as failed password attempts.
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
}

TEST_F(ProfileNameProof, PasswordAndHoldAnswers) {
  auto wrong = prove(request(), kName, kSalt, "wrong password!");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "PROFILE_PASSWORD_INCORRECT");
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
  // The password is right this time, but one failure already starts a hold, which ends after 1000
  // ms.
  EXPECT_EQ(prove(request()).error(), "PROFILE_SECURITY_HOLD");
  advance(1000ms);
  ASSERT_TRUE(prove(request()));
  // The proof is kept, but an apply during a lockout is a security hold.
  EXPECT_FALSE(prove(request(), kName, kSalt, "wrong password!"));
  // This hash was not made from the pending proof, yet the answer is the hold, so the hold is
  // decided before the hash is compared.
  EXPECT_EQ(apply(grant(std::string(64, '0'))).error(), SecurityError::security_hold());
  core->security_event_lock();
  EXPECT_EQ(prove(request()).error(), "PROFILE_SECURITY_HOLD");
}

TEST_F(ProfileNameProof, AnUnboundSessionCannotProve) {
  core->lock_wallet();
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));  // drops the binding
  EXPECT_EQ(prove(request()).error(), "PROFILE_AUTHORIZATION_REJECTED");
}

TEST_F(ProfileNameProof, ThePasswordIsConsumedOnEarlyAnswers) {
  // No profile key in the build: answered before anything else.
  ServiceKeys keys{public_hex(send_key), public_hex(restore_key), std::nullopt};
  ipc::CoreState keyless(store(), std::move(keys), environment());
  Secret password = Secret::copy_of(kPassword);
  EXPECT_EQ(keyless.prove_profile_name(keyless.generation, request(), "", kName, kSalt, std::move(password)).error(),
            "PROFILE_AUTHORIZATION_REJECTED");
  EXPECT_TRUE(password.empty());  // NOLINT(bugprone-use-after-move): ownership went to the call

  Secret stale = Secret::copy_of(kPassword);
  // A generation ahead of the core is refused just like one behind it: the numbers must be equal.
  EXPECT_EQ(core->prove_profile_name(core->generation + 1, request(), "", kName, kSalt, std::move(stale)).error(),
            "PROFILE_AUTHORIZATION_REJECTED");
  EXPECT_TRUE(stale.empty());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace velmorant::testing
