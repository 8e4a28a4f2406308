/*
 * Signs fixed intents with a fixed wallet and checks which key and which bytes the signature
 * covers. The wallet gets a different key for each role, and each signature that succeeds is
 * decoded from base64 and verified against the intent's own canonical() text. Verification has to
 * pass for the transaction key and fail for the other keys tried. An intent whose canonical text
 * is refused must give an error instead of a signature.
 */
#include "signing/intent_signers.hpp"

#include <gtest/gtest.h>

#include <array>

#include "common/codec.hpp"
#include "common/json.hpp"
#include "signing/ed25519.hpp"

namespace velmorant {
namespace {

// Repeats one byte over the whole 32-byte seed, so a fill value names one key that stays the same
// on each run.
ed25519::SigningKey key_of(std::uint8_t fill) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(fill);
  return ed25519::SigningKey::from_seed(seed);
}

PrivateWallet test_wallet() {
  // The fills must differ: with equal keys, the checks that the identity and device keys reject a
  // signature could not hold.
  return PrivateWallet(Secret::copy_of(std::string_view("abandon")), Secret(), key_of(0x05), key_of(0x07),
                       key_of(0x09));
}

TransactionIntent intent() {
  auto v = json::parse(R"({"protocol_version":1,"network":"velmorant-test","sender_wallet_id":"wal_1",
    "recipient":"rcp_2","amount_sats":"150000","fee_bps":25,"service_fee_sats":"375",
    "fee_rate_gbp_minor_per_btc":"5234100","tier_id":"standard","completion_delay_seconds":86400,
    "timing_text":"Arrives within 1 day","internal_fee_enabled":true,"fee_policy_version":"3",
    "payment_intent_id":"pi_9","nonce":"n-0001","issued_at":"2026-12-16T06:00:00Z",
    "expires_at":"2026-12-16T06:10:00Z"})");
  // Both results are dereferenced unchecked, so an edit to the literal must keep it readable. Its
  // fee agrees with its amount: 150000 * 25 / 10000 = 375.
  return *transaction_intent_from_json(*v);
}

TEST(IntentSigners, TransactionKeySignsTheCanonicalText) {
  const PrivateWallet wallet = test_wallet();
  const TransactionIntent i = intent();
  auto signature = signing::sign_intent(wallet, i);
  ASSERT_TRUE(signature);
  // Ed25519 is deterministic: the signature of this key over this text, made independently.
  EXPECT_EQ(*signature,
            "XfbF5e2j6jcBRWIut/9PiTQSyGwxPNGhGrsN3wV3UzD+wZAP5dGiaXjQj6BoNGr4uGCqG+tB/vG3SVLgUtkwBQ==");
  // Pinning the public key too tells a changed key apart from a changed text when the signature
  // above no longer matches.
  EXPECT_EQ(codec::base64_encode(wallet.transaction_key.public_key()),
            "6kpsY+KcUgq+9VB7Ey7F+ZVHdq6+vnuSQh7qaRRG0iw=");

  const auto raw = codec::base64_decode(*signature);
  ASSERT_TRUE(raw);
  ASSERT_EQ(raw->size(), 64u);
  const std::string text = *i.canonical();
  EXPECT_TRUE(ed25519::verify_strict(wallet.transaction_key.public_key(), as_bytes(text), *raw));
  EXPECT_FALSE(ed25519::verify_strict(wallet.identity_key.public_key(), as_bytes(text), *raw));
  EXPECT_FALSE(ed25519::verify_strict(wallet.device_key.public_key(), as_bytes(text), *raw));
  // One extra line feed must break verification, which shows that the signed text has no trailing
  // newline.
  std::string longer = text;
  longer.push_back('\n');
  EXPECT_FALSE(ed25519::verify_strict(wallet.transaction_key.public_key(), as_bytes(longer), *raw));
}

TEST(IntentSigners, RefusedIntentSignsNothing) {
  const PrivateWallet wallet = test_wallet();
  TransactionIntent i = intent();
  // One above the highest accepted value, 10000. It is set on the struct after reading, so the
  // refusal has to come from signing.
  i.fee_bps = 10001;
  auto signature = signing::sign_intent(wallet, i);
  ASSERT_FALSE(signature);
  EXPECT_EQ(signature.error(), SecurityError::invalid_signing_request());
}

TEST(IntentSigners, WithdrawalTextSignedWithTheTransactionKey) {
  const PrivateWallet wallet = test_wallet();
  auto v = json::parse(R"({"protocol_version":1,"network":"velmorant-regtest","sender_wallet_id":"wal_1",
    "recipient":"bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5phstwt","amount_sats":"250000","fee_bps":50,
    "payment_intent_id":"pi_7","nonce":"n-42","issued_at":"a","expires_at":"b","quote_id":"q",
    "tier_id":"t","policy_version":"1","service_fee_sats":"1","network_fee_sats":"1",
    "service_fee_cap_gbp_minor":"1","fee_rate_gbp_minor_per_btc":"1"})");
  ASSERT_TRUE(v);
  auto intent = bitcoin_withdrawal_intent_from_json(*v);
  ASSERT_TRUE(intent) << intent.error();
  auto signature = signing::sign_bitcoin_withdrawal_intent(wallet, *intent);
  ASSERT_TRUE(signature);
  const auto raw = codec::base64_decode(*signature);
  ASSERT_TRUE(raw);
  const std::string text = *intent->canonical();
  // The first line names the kind and network of the text, so it cannot equal a transaction
  // intent's text, which starts with "protocol=1".
  EXPECT_TRUE(text.starts_with("VELMORANT-BITCOIN-REGTEST-WITHDRAWAL-v1\n"));
  EXPECT_TRUE(ed25519::verify_strict(wallet.transaction_key.public_key(), as_bytes(text), *raw));
  EXPECT_FALSE(ed25519::verify_strict(wallet.device_key.public_key(), as_bytes(text), *raw));

  // Just the recipient changes after a successful signing, so the refusal is tied to the address,
  // and the rules must run again on each call.
  intent->recipient = "tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5r7fxez";  // a signet address on regtest
  auto refused = signing::sign_bitcoin_withdrawal_intent(wallet, *intent);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::invalid_signing_request());
}

}  // namespace
}  // namespace velmorant
