// The auto-lock policy "never": the device proof, the nonce and the service-signed policy.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/hash.hpp"
#include "ipc/proof_tags.hpp"
#include "unit/device_proofs/device_proof_support.hpp"

namespace velmorant::testing {
namespace {

using namespace std::chrono_literals;

// Builds the two texts of this flow: the tagged request that the device key signs, and the policy
// that the service signs. Each builder starts from values that pass, so a test can change one
// field and tie the refusal to it.
class AutoLockNever : public BoundCoreFixture {
 protected:
  // The signed text is the tag followed directly by compact JSON with three members. The proof
  // covers the whole string, tag included, so a change of spacing or member order gives a
  // different message.
  std::string request(std::int64_t expires_at, std::string_view wallet, std::string_view device) const {
    json::Value v = json::Value::object();
    v["walletId"] = std::string(wallet);
    v["expiresAt"] = expires_at;
    v["devicePublicKey"] = std::string(device);
    return std::string(ipc::kAutoLockProofTag) + json::write(v);
  }
  // Expires 60000 ms ahead, well inside the 125000 ms that the window cases below still accept.
  std::string request() const { return request(now_ms() + 60000, kServerWalletId, device_key); }

  // Both times read the fixture's clock, which stands still between the two calls, so the lifetime
  // is exactly 30000 ms. The refusal cases show that 29999 and 30001 both fail.
  json::Value policy(std::string_view nonce, std::string_view name = "never") const {
    json::Value v = json::Value::object();
    v["domain"] = std::string(ipc::kAutoLockPolicyDomain);
    v["nonce"] = std::string(nonce);
    v["walletId"] = std::string(kServerWalletId);
    v["devicePublicKey"] = device_key;
    v["issuedAt"] = now_ms();
    v["expiresAt"] = now_ms() + 30000;
    v["policy"] = std::string(name);
    return v;
  }

  // A null key means the usual signer, profile_key. The signature is made over the JSON text
  // itself, not over its base64 form, and both travel as base64.
  Result<void> apply(const json::Value& payload, const ed25519::SigningKey* key = nullptr) {
    const auto [text, signature] = signed_payload(payload, key ? *key : profile_key);
    return core->apply_signed_auto_lock_policy(text, signature);
  }

  // Reads the whole file in binary mode, so that two snapshots can be compared byte for byte to
  // show whether a step changed the vault.
  std::string vault_bytes() const {
    std::ifstream in(vault_path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

// Never can be reached only with a policy the service signed; the plain setter refuses it and the
// 15 minute default stays in force.
TEST_F(AutoLockNever, TheLocalSetterRefusesNever) {
  EXPECT_EQ(core->set_auto_lock_policy(AutoLockPolicy::Never).error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::FifteenMinutes);
}

// Both entry points sign the same bytes with the device key. They differ in how they report
// failure: the first gives a SecurityError, the _for_ui one an AUTO_LOCK_ code.
TEST_F(AutoLockNever, ProofSignsTheWholeRequestAfterAPasswordRecheck) {
  const std::string text = request();
  auto signature = core->prove_auto_lock_never(text, Secret::copy_of(kPassword));
  ASSERT_TRUE(signature) << signature.error().message();
  EXPECT_TRUE(signature_verifies(device_key, text, *signature));
  auto ui = core->prove_auto_lock_never_for_ui(text, Secret::copy_of(kPassword));
  ASSERT_TRUE(ui);
  EXPECT_TRUE(signature_verifies(device_key, text, *ui));
}

TEST_F(AutoLockNever, ProofRequestWindowAndBindings) {
  struct Case {
    std::string name;
    std::string text;
    bool accepted;
  };
  // Swapping one base64 character keeps the length and the alphabet, so the text still looks like
  // a key but names another one. The A/B choice guarantees a real change whatever the character
  // was.
  std::string other_device = device_key;
  other_device[1] = other_device[1] == 'A' ? 'B' : 'A';
  std::string long_request = request();
  // Inserts a further member before the closing brace. Its opening part takes 8 characters and its
  // closing quote 1, hence the 9: a request of 200 bytes gets 1840 p's, and 200 + 8 + 1840 + 1 =
  // 2049.
  long_request.insert(long_request.size() - 1, R"(,"pad":")" + std::string(2049 - long_request.size() - 9, 'p') + "\"");
  ASSERT_EQ(long_request.size(), 2049u);
  // An expiry must be later than now and at most 125000 ms ahead, with the upper end included. The
  // fractional case lies 1000 ms after the fixture's start time, so the window is not what refuses
  // it. The wallet and key cases are also in time and fail on the binding alone.
  const std::vector<Case> cases = {
      {"expires at the window's end", request(now_ms() + 125000, kServerWalletId, device_key), true},
      {"one ms past the window", request(now_ms() + 125001, kServerWalletId, device_key), false},
      {"expires now", request(now_ms(), kServerWalletId, device_key), false},
      {"another server wallet", request(now_ms() + 1000, kOtherServerWalletId, device_key), false},
      {"another device key", request(now_ms() + 1000, kServerWalletId, other_device), false},
      {"fractional expiry", std::string(ipc::kAutoLockProofTag) + R"({"expiresAt":1700000001000.0,"walletId":")" +
                                std::string(kServerWalletId) + R"(","devicePublicKey":")" + device_key + "\"}",
       false},
      {"tag line alone", std::string(ipc::kAutoLockProofTag), false},
      {"no tag", request().substr(1), false},
      {"2049 bytes", long_request, false},
  };
  // The same code answers every kind of bad request, so the caller learns that the check failed
  // but not which part of it.
  for (const auto& c : cases) {
    auto signature = core->prove_auto_lock_never_for_ui(c.text, Secret::copy_of(kPassword));
    if (c.accepted) {
      EXPECT_TRUE(signature) << c.name;
    } else {
      ASSERT_FALSE(signature) << c.name;
      EXPECT_EQ(signature.error(), "AUTO_LOCK_NATIVE_VERIFICATION_FAILED") << c.name;
    }
  }
  // The password was right in each case, so a refused request must not be booked as a failed
  // unlock.
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
}

// One wrong password raises the shared failure count and starts a lockout. During it even the
// right password gets the hold code, and 1000 ms later the same call succeeds.
TEST_F(AutoLockNever, WrongPasswordCountsAndTheLockoutAnswersSecurityHold) {
  auto wrong = core->prove_auto_lock_never_for_ui(request(), Secret::copy_of("not the password"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "AUTO_LOCK_PASSWORD_INCORRECT");
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
  auto held = core->prove_auto_lock_never_for_ui(request(), Secret::copy_of(kPassword));
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error(), "AUTO_LOCK_SECURITY_HOLD");
  advance(1000ms);
  EXPECT_TRUE(core->prove_auto_lock_never_for_ui(request(), Secret::copy_of(kPassword)));
  // A security event gives the same hold code as a lockout, although no further password has
  // failed.
  core->security_event_lock();
  EXPECT_EQ(core->prove_auto_lock_never_for_ui(request(), Secret::copy_of(kPassword)).error(),
            "AUTO_LOCK_SECURITY_HOLD");
}

// The call owns the password from the moment it is made. Both texts are refused for their content,
// one for the missing tag and one for the wallet, and the Secret must still come back empty.
TEST_F(AutoLockNever, ThePasswordIsConsumedOnEarlyRefusals) {
  Secret untagged = Secret::copy_of(kPassword);
  EXPECT_EQ(core->prove_auto_lock_never("no tag", std::move(untagged)).error(), SecurityError::invalid_signing_request());
  EXPECT_TRUE(untagged.empty());  // NOLINT(bugprone-use-after-move): ownership went to the call
  Secret unbound = Secret::copy_of(kPassword);
  EXPECT_EQ(core->prove_auto_lock_never_for_ui(request(now_ms() + 1000, kOtherServerWalletId, device_key),
                                               std::move(unbound))
                .error(),
            "AUTO_LOCK_NATIVE_VERIFICATION_FAILED");
  EXPECT_TRUE(unbound.empty());  // NOLINT(bugprone-use-after-move)
}

// The nonce is 32 bytes written as 64 hex digits. A second request replaces the first, so only the
// newest one is pending, and locking the wallet discards it.
TEST_F(AutoLockNever, NonceNeedsABoundUnlockedSession) {
  auto nonce = core->begin_auto_lock_policy_sync();
  ASSERT_TRUE(nonce);
  EXPECT_EQ(nonce->size(), 64u);
  EXPECT_TRUE(codec::hex_decode(*nonce));
  auto newer = core->begin_auto_lock_policy_sync();
  ASSERT_TRUE(newer);
  EXPECT_NE(*newer, *nonce);
  EXPECT_EQ(core->auto_lock_sync_nonce(), *newer);
  core->lock_wallet();
  EXPECT_FALSE(core->auto_lock_sync_nonce());
  EXPECT_EQ(core->begin_auto_lock_policy_sync().error(), SecurityError::wallet_locked());
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
  // Unlocking alone does not restore the link to the service wallet, so the answer is
  // wallet_locked even though the wallet is open again.
  EXPECT_EQ(core->begin_auto_lock_policy_sync().error(), SecurityError::wallet_locked());  // binding dropped
}

// Follows one signed policy through its life: refused without a nonce, applied once, refused on
// replay, then weakened to 15 minutes when the wallet is loaded again.
TEST_F(AutoLockNever, SignedNeverAppliesOnceAndReloadsAsFifteenMinutes) {
  EXPECT_EQ(apply(policy("0000")).error(), SecurityError::invalid_signing_request());  // no nonce yet
  const std::string nonce = *core->begin_auto_lock_policy_sync();
  const json::Value payload = policy(nonce);
  ASSERT_TRUE(apply(payload));
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::Never);
  // Zero seconds stands for no idle limit here, not for locking at once.
  EXPECT_EQ(core->security_status().auto_lock_seconds, 0u);
  EXPECT_FALSE(core->auto_lock_sync_nonce());
  EXPECT_EQ(*store().auto_lock_policy(wallet_id), AutoLockPolicy::Never);
  // Payload and signature are unchanged and still in time, but the first success used up the
  // nonce.
  EXPECT_EQ(apply(payload).error(), SecurityError::invalid_signing_request());  // single use

  // Five hours is far beyond each timed policy used here, so an idle lock at this point would mean
  // that Never was not honoured.
  advance(std::chrono::hours(5));
  EXPECT_FALSE(core->enforce_idle_lock());
  core->lock_wallet();
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
  // The file still says Never, but loading does not trust it: the session falls back to 15 minutes
  // and leaves the stored value alone. Only a newly signed policy brings Never back, and switching
  // to the wallet follows the same rule.
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::FifteenMinutes);
  EXPECT_EQ(*store().auto_lock_policy(wallet_id), AutoLockPolicy::Never);
  ASSERT_TRUE(core->switch_wallet(wallet_id));
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::FifteenMinutes);
}

// A refused message must not use up the nonce; otherwise a single bad message would end the sync
// before the genuine policy arrived.
TEST_F(AutoLockNever, RefusedPoliciesLeaveTheNoncePending) {
  const std::string nonce = *core->begin_auto_lock_policy_sync();
  // Starts from a fresh valid policy and replaces one member. Signing happens later, in apply, so
  // the signature is valid for the changed text and the refusal comes from the content.
  const auto with = [&](std::string_view key, json::Value value) {
    json::Value v = policy(nonce);
    v[std::string(key)] = std::move(value);
    return v;
  };
  std::string other_device = device_key;
  other_device[3] = other_device[3] == 'A' ? 'B' : 'A';
  const std::int64_t t = now_ms();
  struct Case {
    std::string name;
    json::Value payload;
  };
  const std::vector<Case> cases = {
      {"lifetime one ms short", with("expiresAt", t + 29999)},
      {"lifetime one ms long", with("expiresAt", t + 30001)},
      {"issued 2001 ms ahead", [&] {
         // Moving issuedAt alone would also break the lifetime. With t + 32001 it stays at 30000
         // ms, and only the lead over the clock is wrong.
         json::Value v = with("issuedAt", t + 2001);
         v["expiresAt"] = t + 32001;
         return v;
       }()},
      {"expired", [&] {
         // The lifetime is again 30000 ms, but the policy ends exactly now, which already counts
         // as expired.
         json::Value v = with("issuedAt", t - 30000);
         v["expiresAt"] = t;
         return v;
       }()},
      {"fractional issuedAt", with("issuedAt", static_cast<double>(t))},
      {"issuedAt beyond 64 bits", with("issuedAt", 1e20)},
      {"issuedAt as text", with("issuedAt", std::to_string(t))},
      {"another nonce", with("nonce", std::string(64, '0'))},
      {"another server wallet", with("walletId", std::string(kOtherServerWalletId))},
      {"another device key", with("devicePublicKey", other_device)},
      {"domain with a line feed", with("domain", std::string(ipc::kAutoLockPolicyDomain) + "\n")},
      {"unknown policy", with("policy", "forever")},
      {"policy in capitals", with("policy", "NEVER")},
      {"missing policy", [&] {
         json::Value v = policy(nonce);
         v.erase("policy");
         return v;
       }()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply(c.payload).error(), SecurityError::invalid_signing_request()) << c.name;
    EXPECT_EQ(core->auto_lock_sync_nonce(), nonce) << c.name;
  }
  // The content is valid here and only the signer differs: a key other than profile_key is not
  // accepted for policies.
  EXPECT_EQ(apply(policy(nonce), &send_key).error(), SecurityError::invalid_signing_request());
  // A 64-byte signature is 88 base64 characters. The good one with 41 more appended, 129 in all,
  // must be refused rather than cut to its valid start.
  const auto [text, signature] = signed_payload(policy(nonce), profile_key);
  EXPECT_EQ(core->apply_signed_auto_lock_policy(text, signature + std::string(41, 'A')).error(),
            SecurityError::invalid_signing_request());
  std::string altered = signature;
  altered[10] = altered[10] == 'A' ? 'B' : 'A';
  EXPECT_EQ(core->apply_signed_auto_lock_policy(text, altered).error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(core->auto_lock_sync_nonce(), nonce);
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::FifteenMinutes);

  // Issued exactly 2000 ms ahead is still accepted.
  json::Value ahead = with("issuedAt", t + 2000);
  // Moved along with issuedAt to keep the 30000 ms lifetime. That this succeeds also proves the
  // nonce outlived all the refusals above.
  ahead["expiresAt"] = t + 32000;
  EXPECT_TRUE(apply(ahead));
}

// Confirming the policy already in force succeeds and uses up the nonce, but leaves the vault file
// byte for byte the same.
TEST_F(AutoLockNever, ThePolicyInForceIsAcceptedWithoutAWrite) {
  const std::string nonce = *core->begin_auto_lock_policy_sync();
  const std::string before = vault_bytes();
  ASSERT_TRUE(apply(policy(nonce, "15m")));
  EXPECT_FALSE(core->auto_lock_sync_nonce());
  EXPECT_EQ(vault_bytes(), before);

  // The first nonce is spent, so a real change needs a new one. This time the policy reaches both
  // the session and the store.
  const std::string next = *core->begin_auto_lock_policy_sync();
  ASSERT_TRUE(apply(policy(next, "1h")));
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::OneHour);
  EXPECT_EQ(*store().auto_lock_policy(wallet_id), AutoLockPolicy::OneHour);
}

TEST_F(AutoLockNever, TheSessionCheckComesFirst) {
  const std::string nonce = *core->begin_auto_lock_policy_sync();
  const json::Value payload = policy(nonce);
  // 900 s is the 15 minute default, and it also outlives the 30 s policy. The answer wallet_locked
  // rather than invalid_signing_request shows that the session is checked before the payload.
  advance(900s);
  EXPECT_EQ(apply(payload).error(), SecurityError::wallet_locked());
  EXPECT_EQ(core->lock_policy().state, LockState::Locked);
  // A hold outranks the plain lock: the same payload now gets security_hold.
  core->security_event_lock();
  EXPECT_EQ(apply(payload).error(), SecurityError::security_hold());
}

// Uses the plain fixture, because the wallet must not be stored before the restore.
class StoredNever : public CoreFixture {};

TEST_F(StoredNever, LoadsAsFifteenMinutesOnRestoreCommit) {
  // The id follows from the phrase alone, so a policy can be planted under it before the wallet
  // exists in the vault.
  const std::string id = wallet::from_mnemonic_with_passphrase(kZooPhrase, "")->public_info.wallet_id;
  // A policy left in the file for a wallet that is not stored (any more).
  auto file = store().load();
  ASSERT_TRUE(file);
  file->security.auto_lock_by_wallet[id] = AutoLockPolicy::Never;
  ASSERT_TRUE(store().atomic_write(*file));
  auto prep = core->prepare_wallet_restore(Secret::copy_of(kZooPhrase), Secret(), Secret::copy_of(kPassword),
                                           "Restored");
  ASSERT_TRUE(prep) << prep.error().message();
  // The grant carries the hash of the exact request text, which ties it to this one restore
  // attempt.
  const std::string hash = codec::hex_encode(hash::sha256(as_bytes(prep->request)));
  json::Value grant = json::Value::object();
  grant["purpose"] = "VELMORANT-WALLET-RESTORE-GRANT-v1";
  grant["requestHash"] = hash;
  grant["issuedAtUnixMs"] = kStartUnixMs;
  grant["expiresAtUnixMs"] = kStartUnixMs + 60000;
  grant["mfaRequired"] = true;
  grant["factor"] = "totp";
  // Restore grants are signed with restore_key, not with the profile_key used for policies.
  const auto [payload, signature] = signed_payload(grant, restore_key);
  auto committed = core->commit_wallet_restore(prep->attempt_id, payload, signature);
  ASSERT_TRUE(committed) << committed.error().message();
  EXPECT_EQ(committed->wallet_id, id);
  // The planted Never survives in the file until the commit, yet the restored wallet starts with
  // 15 minutes.
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::FifteenMinutes);
  EXPECT_EQ(core->security_status().auto_lock_policy, "15m");
}

}  // namespace
}  // namespace velmorant::testing
