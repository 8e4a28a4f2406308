// Signing a private transfer, a pooled withdrawal and a balance-route customer policy behind
// the send gate.
#include <functional>

#include "common/hash.hpp"
#include "ipc/transfer_binding.hpp"
#include "send_fixture.hpp"
#include "signing/bitcoin_withdrawal_intent.hpp"
#include "signing/transaction_intent.hpp"

namespace velmorant::testing {
namespace {

using ipc::SendAuthorizationToken;

// Checks three signing paths behind the same send gate: private transfers, pooled withdrawals and
// customer policies for balance routes. Each test builds an intent or policy, derives a JSON
// binding from it, obtains a capability and a signed token, then makes one signing call and
// verifies the signature or the refusal. Unlike the on-chain path, a binding refused before the
// gate leaves last_send_rejection untouched. Once the gate has passed, the capability is spent and
// the reason reads 255 even if the signature is then refused, so the tests check both values to
// tell where a call stopped.
class AuthorizedTransfers : public SendFixture {
 protected:
  // The fee figures agree with each other: 25 basis points of 150000 are 150000 * 25 / 10000 =
  // 375. Amounts are decimal text while fee_bps is a number, and the binding must keep these
  // types.
  TransactionIntent private_intent() const {
    auto v = json::parse(R"({"protocol_version":1,"network":"velmorant-test",
      "sender_wallet_id":"0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5b",
      "recipient":"rcp_2","amount_sats":"150000","fee_bps":25,"service_fee_sats":"375",
      "fee_rate_gbp_minor_per_btc":"5234100","tier_id":"standard","completion_delay_seconds":86400,
      "timing_text":"Arrives within 1 day","internal_fee_enabled":true,"fee_policy_version":"3",
      "payment_intent_id":"pi_9","nonce":"n-0001","issued_at":"2026-12-16T06:00:00Z",
      "expires_at":"2026-12-16T06:10:00Z"})");
    // Unwrapped without a check because the JSON above is fixed; a change that the parser refuses
    // would break all tests using this intent.
    return *transaction_intent_from_json(*v);
  }

  // Mirrors the intent member by member. It is called again after an intent has been altered, so
  // that binding and digest follow the change and a refusal has some other cause.
  json::Value private_binding(const TransactionIntent& i) const {
    json::Value b = json::Value::object();
    b["kind"] = "private";
    b["walletId"] = i.sender_wallet_id;
    b["network"] = i.network;
    b["recipient"] = i.recipient;
    b["amountSats"] = i.amount_sats;
    b["feeBps"] = i.fee_bps;
    b["serviceFeeSats"] = i.service_fee_sats;
    b["networkFeeSats"] = "0";
    // Adds the decimal texts and yields text again: "150000" and "375" give "150375". A number or
    // a leading zero in its place is refused.
    b["totalDebitSats"] = *ipc::decimal_sum_u128(i.amount_sats, i.service_fee_sats);
    // The exemption members are written only if the intent has them, because a value here for an
    // intent without exemption is a mismatch, even false.
    if (i.fee_exemption_revision) b["feeExemptionRevision"] = *i.fee_exemption_revision;
    if (i.fee_exempt) b["feeExempt"] = *i.fee_exempt;
    b["tierId"] = i.tier_id;
    b["completionDelaySeconds"] = i.completion_delay_seconds;
    b["timingText"] = i.timing_text;
    b["internalFeeEnabled"] = i.internal_fee_enabled;
    b["policyVersion"] = i.fee_policy_version;
    b["paymentIntentId"] = i.payment_intent_id;
    b["nonce"] = i.nonce;
    b["issuedAt"] = i.issued_at;
    // The digest covers the canonical text, which is also the message that gets signed. It ties
    // the binding to the whole intent and not just to the members listed here.
    b["intentDigest"] = ipc::intent_digest(*i.canonical());
    b["expiresAt"] = static_cast<std::uint64_t>(now_ms() / 1000 + 900);
    return b;
  }

  BitcoinWithdrawalIntent withdrawal_intent() const {
    auto v = json::parse(R"({"protocol_version":1,"network":"velmorant-regtest",
      "sender_wallet_id":"0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5b",
      "recipient":"bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5phstwt","amount_sats":"250000","fee_bps":50,
      "payment_intent_id":"pi_7","nonce":"n-42","issued_at":"a","expires_at":"b","quote_id":"q",
      "tier_id":"t","policy_version":"1","service_fee_sats":"1","network_fee_sats":"1",
      "service_fee_cap_gbp_minor":"1","fee_rate_gbp_minor_per_btc":"1"})");
    return *bitcoin_withdrawal_intent_from_json(*v);
  }

  // Names only wallet, recipient and amount directly. The intent's other fields, such as the quote
  // and the fees, are covered through the digest alone.
  json::Value pooled_binding(const BitcoinWithdrawalIntent& i) const {
    json::Value b = json::Value::object();
    b["kind"] = "pooled";
    b["walletId"] = i.sender_wallet_id;
    b["recipient"] = i.recipient;
    b["amountSats"] = i.amount_sats;
    b["intentDigest"] = ipc::intent_digest(*i.canonical());
    b["expiresAt"] = static_cast<std::uint64_t>(now_ms() / 1000 + 900);
    return b;
  }

  // The core reports the key in base64 while the policy carries it in hex, so it is converted
  // here.
  std::string device_hex() const {
    return codec::hex_encode(*codec::base64_decode(core->public_wallet_info()->device_public_key));
  }

  // Amount, maximum fee, network, wallet and operation id repeat those of route_binding. Change
  // them in both places, or the policy no longer fits its binding.
  std::string customer_policy() const {
    json::Value p = json::Value::object();
    p["version"] = 1;
    p["kind"] = "customer";
    p["network"] = "signet";
    p["walletId"] = kServerWalletId;
    p["amountSats"] = 50000;
    p["maxFeeSats"] = 700;
    p["maxFeeRateSatVb"] = 5;
    // The policy runs for ten minutes and so ends before the binding, which runs for fifteen.
    p["expiresAt"] = now_ms() / 1000 + 600;
    p["customerPublicKey"] = device_hex();
    p["psbtHash"] = std::string(64, 'a');
    p["outputsPolicyHash"] = std::string(64, 'b');
    p["changePolicyHash"] = std::string(64, 'c');
    p["operationId"] = "op-1";
    // Spaces and member order are kept: the device key signs the text as received.
    return "{ " + json::write(p).substr(1);
  }

  // Carries no customerPolicySha256. A test that wants the hash adds it for its own policy text,
  // and the size test relies on its absence.
  json::Value route_binding() const {
    json::Value b = json::Value::object();
    b["kind"] = "balance_route";
    b["walletId"] = kServerWalletId;
    b["network"] = "signet";
    b["routeDirection"] = "PRIVATE_TO_MAINNET";
    b["amountSats"] = "50000";
    b["maxFeeSats"] = "700";
    b["operationId"] = "op-1";
    b["expiresAt"] = static_cast<std::uint64_t>(now_ms() / 1000 + 900);
    return b;
  }

  ed25519::PublicKey public_key_of(const std::string& base64) const {
    ed25519::PublicKey k{};
    const auto bytes = *codec::base64_decode(base64);
    std::copy(bytes.begin(), bytes.end(), k.begin());
    return k;
  }

  // A signature that is not valid base64 counts as not verified, so a test reports a plain failure
  // instead of reading an empty result.
  bool verifies(const std::string& public_base64, std::string_view message, const std::string& signature) const {
    const auto sig = codec::base64_decode(signature);
    return sig && ed25519::verify_strict(public_key_of(public_base64), as_bytes(message), *sig);
  }
};

TEST_F(AuthorizedTransfers, PrivateTransferIsSignedWithTheTransactionKey) {
  const TransactionIntent intent = private_intent();
  const std::string binding = text(private_binding(intent));
  const std::string capability = authorize(binding);
  const auto signature = core->sign_authorized_transaction(intent, binding, capability, signed_token_for(binding));
  ASSERT_TRUE(signature) << outcome(signature);
  // Verifies against the canonical text of the intent, not the binding: the binding authorizes the
  // send but is not what the key signs.
  EXPECT_TRUE(verifies(core->public_wallet_info()->transaction_public_key, *intent.canonical(), *signature));
  EXPECT_FALSE(core->has_send_capability());
  EXPECT_EQ(core->last_send_rejection, 255);
}

// The comparison is exact in type and spelling as well as in value. Numbers for text, a plus sign,
// leading zeros and an upper-case digest are refused here, although the on-chain binding accepts
// some of these forms.
TEST_F(AuthorizedTransfers, PrivateBindingMustDescribeTheIntentExactly) {
  TransactionIntent exempt = private_intent();
  exempt.fee_exemption_revision = "4";
  exempt.fee_exempt = true;
  struct Row {
    const char* fault;
    std::function<void(json::Value&)> change;
    // Selects the intent the row is tried against. Rows about a missing or wrong exemption make
    // sense only if the intent claims one.
    bool exempt_intent = false;
  };
  const Row rows[] = {
      {"kind pooled", [](auto& b) { b["kind"] = "pooled"; }},
      {"kind missing", [](auto& b) { b.erase("kind"); }},
      {"other wallet", [](auto& b) { b["walletId"] = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5c"; }},
      {"other network", [](auto& b) { b["network"] = "velmorant-mainnet"; }},
      {"other recipient", [](auto& b) { b["recipient"] = "rcp_3"; }},
      {"amount as a number", [](auto& b) { b["amountSats"] = 150000; }},
      {"amount with a plus", [](auto& b) { b["amountSats"] = "+150000"; }},
      {"fee rate as text", [](auto& b) { b["feeBps"] = "25"; }},
      {"fee rate as float", [](auto& b) { b["feeBps"] = 25.0; }},
      {"fee rate other", [](auto& b) { b["feeBps"] = 26; }},
      {"service fee other", [](auto& b) { b["serviceFeeSats"] = "376"; }},
      {"network fee 00", [](auto& b) { b["networkFeeSats"] = "00"; }},
      {"network fee number 0", [](auto& b) { b["networkFeeSats"] = 0; }},
      {"network fee missing", [](auto& b) { b.erase("networkFeeSats"); }},
      {"total with a leading zero", [](auto& b) { b["totalDebitSats"] = "0150375"; }},
      {"total as a number", [](auto& b) { b["totalDebitSats"] = 150375; }},
      {"total without the fee", [](auto& b) { b["totalDebitSats"] = "150000"; }},
      {"exempt false for an intent without exemption", [](auto& b) { b["feeExempt"] = false; }},
      {"revision for an intent without exemption", [](auto& b) { b["feeExemptionRevision"] = "4"; }},
      {"exemption missing for an exempt intent", [](auto& b) { b.erase("feeExempt"); }, true},
      {"exempt as text for an exempt intent", [](auto& b) { b["feeExempt"] = "true"; }, true},
      {"exempt false for an exempt intent", [](auto& b) { b["feeExempt"] = false; }, true},
      {"other revision", [](auto& b) { b["feeExemptionRevision"] = "5"; }, true},
      {"revision null for an exempt intent", [](auto& b) { b["feeExemptionRevision"] = nullptr; }, true},
      {"other tier", [](auto& b) { b["tierId"] = "fast"; }},
      {"delay other", [](auto& b) { b["completionDelaySeconds"] = 86401; }},
      {"delay negative", [](auto& b) { b["completionDelaySeconds"] = -86400; }},
      {"timing text other", [](auto& b) { b["timingText"] = "Arrives within 2 days"; }},
      {"internal fee as text", [](auto& b) { b["internalFeeEnabled"] = "true"; }},
      {"internal fee other", [](auto& b) { b["internalFeeEnabled"] = false; }},
      {"policy other", [](auto& b) { b["policyVersion"] = "4"; }},
      {"payment intent other", [](auto& b) { b["paymentIntentId"] = "pi_8"; }},
      {"nonce other", [](auto& b) { b["nonce"] = "n-0002"; }},
      {"issued other", [](auto& b) { b["issuedAt"] = "2026-12-16T06:00:01Z"; }},
      {"digest upper case",
       [](auto& b) {
         // The digest has the right value and differs only in letter case, which shows that it is
         // compared as text.
         std::string d = b["intentDigest"].template get<std::string>();
         for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         b["intentDigest"] = d;
       }},
      {"digest missing", [](auto& b) { b.erase("intentDigest"); }},
      {"not an object", [](auto& b) { b = json::Value::array(); }},
  };
  // A binding refused before the gate leaves the capability and the last reason alone.
  const std::string held_binding = text(private_binding(private_intent()));
  // One capability serves the whole loop, because no row gets as far as the gate.
  const std::string capability = authorize(held_binding);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    // The conditional yields a temporary copy in both cases; binding it to a const reference keeps
    // it alive to the end of the iteration.
    const TransactionIntent& intent = row.exempt_intent ? exempt : private_intent();
    json::Value b = private_binding(intent);
    row.change(b);
    const std::string binding = text(b);
    // The marker must survive the call. On this path a binding mismatch records no reason, so 42
    // staying in place shows that the gate was not reached.
    core->last_send_rejection = 42;
    const auto r = core->sign_authorized_transaction(intent, binding, capability, signed_token_for(binding));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
    EXPECT_TRUE(core->has_send_capability());
    EXPECT_EQ(core->last_send_rejection, 42);
  }
  // Null or missing exemption members fit an intent without exemption; the exempt intent
  // signs with its pair.
  for (const auto& [fault, change, exempt_intent] :
       {Row{"null exemption", [](auto& b) { b["feeExemptionRevision"] = nullptr; b["feeExempt"] = nullptr; }},
        Row{"missing exemption", [](auto& b) { b.erase("feeExemptionRevision"); b.erase("feeExempt"); }},
        Row{"exempt intent", [](auto&) {}, true}}) {
    SCOPED_TRACE(fault);
    const TransactionIntent& intent = exempt_intent ? exempt : private_intent();
    json::Value b = private_binding(intent);
    change(b);
    const std::string binding = text(b);
    // These calls succeed and each uses up a capability, so it is issued inside the loop and not
    // shared as above.
    const auto r = core->sign_authorized_transaction(intent, binding, authorize(binding), signed_token_for(binding));
    EXPECT_TRUE(r) << outcome(r);
  }
}

// Follows one capability through refusals in the order of the checks: the intent, the binding
// text, then the gate. It must still be held after each of them, which is why it is issued only
// once at the start.
TEST_F(AuthorizedTransfers, RefusalsAroundTheGate) {
  const TransactionIntent intent = private_intent();
  const std::string binding = text(private_binding(intent));
  const std::string capability = authorize(binding);

  // An intent the renderer refuses fails before the binding is read; the capability stays.
  TransactionIntent bad = intent;
  // 10000 basis points are 100 percent, so this is the first value above the whole amount.
  bad.fee_bps = 10001;
  core->last_send_rejection = 42;
  EXPECT_FALSE(core->sign_authorized_transaction(bad, binding, capability, signed_token_for(binding)));
  EXPECT_TRUE(core->has_send_capability());
  EXPECT_EQ(core->last_send_rejection, 42);

  // A binding that is not JSON: refused, capability kept.
  EXPECT_FALSE(core->sign_authorized_transaction(intent, binding + "}", capability, signed_token_for(binding)));
  EXPECT_TRUE(core->has_send_capability());

  // Gate errors pass through unchanged and record their reason.
  SendAuthorizationToken wrong_kind = token_for(binding, "pooled");
  const auto gate = core->sign_authorized_transaction(intent, binding, capability, signed_token(wrong_kind));
  ASSERT_FALSE(gate);
  EXPECT_EQ(core->last_send_rejection, 5);
  EXPECT_TRUE(core->has_send_capability());

  // A sender other than the bound server wallet: the gate passes and uses up the capability,
  // then the signature is refused.
  TransactionIntent other = intent;
  other.sender_wallet_id = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5c";
  // Binding and token are made for the altered intent, so they agree with each other, and only the
  // comparison with the bound wallet remains to refuse it.
  const std::string other_binding = text(private_binding(other));
  const auto refused = core->sign_authorized_transaction(other, other_binding, authorize(other_binding),
                                                         signed_token_for(other_binding));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::invalid_signing_request());
  // 255 together with an error means that the gate accepted the send and the later refusal
  // recorded no reason of its own.
  EXPECT_EQ(core->last_send_rejection, 255);
  EXPECT_FALSE(core->has_send_capability());
}

TEST_F(AuthorizedTransfers, WithoutABoundServerWalletTheCapabilityIsUsedUpAndRefused) {
  // Locks, switches and unlocks without binding a server wallet. The token's wallet id is emptied
  // below to fit that state; otherwise the gate could not be passed.
  core->lock_wallet();
  ASSERT_TRUE(core->switch_wallet(wallet_id));
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
  const TransactionIntent intent = private_intent();
  const std::string binding = text(private_binding(intent));
  SendAuthorizationToken t = token_for(binding);
  t.wallet_id = "";
  const auto r = core->sign_authorized_transaction(intent, binding, authorize(binding), signed_token(t));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
  EXPECT_FALSE(core->has_send_capability());

  const BitcoinWithdrawalIntent w = withdrawal_intent();
  const std::string pooled = text(pooled_binding(w));
  SendAuthorizationToken p = token_for(pooled, "pooled");
  p.wallet_id = "";
  // The first call has spent its capability, so the withdrawal gets a new one, issued for the
  // pooled binding.
  EXPECT_FALSE(core->sign_authorized_bitcoin_withdrawal(w, pooled, authorize(pooled), signed_token(p)));
  EXPECT_FALSE(core->has_send_capability());
  EXPECT_EQ(core->last_send_rejection, 255);
}

TEST_F(AuthorizedTransfers, PooledWithdrawal) {
  const BitcoinWithdrawalIntent intent = withdrawal_intent();
  // Held through all faulty bindings and then used for the good one, which shows that the refusals
  // did not harm it.
  const std::string capability = authorize(text(pooled_binding(intent)));
  // Each entry breaks one member. The amount appears twice: as a number with the right value,
  // where only the type is wrong, and as text with a wrong value.
  const std::function<void(json::Value&)> faults[] = {
      [](auto& b) { b["kind"] = "private"; },
      [](auto& b) { b["walletId"] = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5c"; },
      [](auto& b) { b["recipient"] = "bcrt1qother"; },
      [](auto& b) { b["amountSats"] = 250000; },
      [](auto& b) { b["amountSats"] = "250001"; },
      [](auto& b) { b["intentDigest"] = std::string(64, '0'); },
      [](auto& b) { b.erase("recipient"); },
  };
  for (std::size_t i = 0; i < std::size(faults); ++i) {
    SCOPED_TRACE(i);
    json::Value b = pooled_binding(intent);
    faults[i](b);
    const std::string binding = text(b);
    core->last_send_rejection = 42;
    EXPECT_FALSE(core->sign_authorized_bitcoin_withdrawal(intent, binding, capability,
                                                          signed_token_for(binding, "pooled")));
    EXPECT_TRUE(core->has_send_capability());
    EXPECT_EQ(core->last_send_rejection, 42);
  }
  const std::string binding = text(pooled_binding(intent));
  const auto signature =
      core->sign_authorized_bitcoin_withdrawal(intent, binding, capability, signed_token_for(binding, "pooled"));
  ASSERT_TRUE(signature) << outcome(signature);
  EXPECT_TRUE(verifies(core->public_wallet_info()->transaction_public_key, *intent.canonical(), *signature));
  // A "private" token does not authorize a pooled withdrawal.
  const auto replay =
      core->sign_authorized_bitcoin_withdrawal(intent, binding, authorize(binding), signed_token_for(binding));
  ASSERT_FALSE(replay);
  EXPECT_EQ(core->last_send_rejection, 5);
}

TEST_F(AuthorizedTransfers, CustomerPolicyIsSignedByTheDeviceKeyExactlyAsReceived) {
  const std::string policy = customer_policy();
  json::Value b = route_binding();
  // The hash is taken over the policy text itself, including the extra space after the opening
  // brace. Hashing a parsed and rewritten copy would give another value.
  b["customerPolicySha256"] = codec::hex_encode(hash::sha256(as_bytes(policy)));
  const std::string binding = text(b);
  const auto signature = core->sign_authorized_canonical_authorization(
      policy, binding, authorize(binding), signed_token_for(binding, "balance_route"));
  ASSERT_TRUE(signature) << outcome(signature);
  EXPECT_TRUE(verifies(core->public_wallet_info()->device_public_key, policy, *signature));
  // Shows that the two wallet keys are kept apart: a customer policy is signed with the device
  // key, unlike transfers and withdrawals.
  EXPECT_FALSE(verifies(core->public_wallet_info()->transaction_public_key, policy, *signature));
}

TEST_F(AuthorizedTransfers, CustomerPolicyRefusals) {
  const std::string policy = customer_policy();
  const std::string binding = text(route_binding());
  const std::string capability = authorize(binding);
  const std::string token = signed_token_for(binding, "balance_route");
  struct Row {
    const char* fault;
    std::string policy;
    // May be null for rows that change only the policy. The loop tests it first, because calling
    // an empty std::function throws.
    std::function<void(json::Value&)> change_binding;
  };
  const Row before_gate[] = {
      {"empty policy", "", nullptr},
      {"policy of 16385 bytes", policy + std::string(16385 - policy.size(), ' '), nullptr},
      {"kind private", policy, [](auto& b) { b["kind"] = "private"; }},
      {"other server wallet", policy, [](auto& b) { b["walletId"] = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5c"; }},
      {"no wallet named while one is bound", policy, [](auto& b) { b.erase("walletId"); }},
      {"binding without expiry", policy, [](auto& b) { b.erase("expiresAt"); }},
      {"binding expired", policy, [this](auto& b) { b["expiresAt"] = static_cast<std::uint64_t>(now_ms() / 1000); }},
  };
  for (const Row& row : before_gate) {
    SCOPED_TRACE(row.fault);
    json::Value b = route_binding();
    if (row.change_binding) row.change_binding(b);
    core->last_send_rejection = 42;
    // The token was made for the unchanged binding. That does not matter here, because these rows
    // are refused before the token is examined.
    const auto r = core->sign_authorized_canonical_authorization(row.policy, text(b), capability, token);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
    EXPECT_TRUE(core->has_send_capability());
    EXPECT_EQ(core->last_send_rejection, 42);
  }
  // 16384 bytes is the limit (the padding is white space after the JSON).
  const std::string longest = policy + std::string(16384 - policy.size(), ' ');
  // Uses the capability that all earlier rows left in place. The padding changes the policy's
  // hash, which is harmless only because this binding names none.
  EXPECT_TRUE(core->sign_authorized_canonical_authorization(longest, binding, capability, token));

  // A policy that does not fit its binding is refused after the gate: the capability is gone.
  std::string other_device = policy;
  const std::string hex = device_hex();
  // The replacement is also 64 hex digits, so the policy keeps its form and length and only names
  // another device. The search relies on the key appearing in the policy exactly as device_hex
  // writes it.
  other_device.replace(other_device.find(hex), hex.size(), std::string(64, 'a'));
  // The token has already served a successful call and passes the gate again with a new
  // capability; it is the capability that can be used only once.
  const auto r = core->sign_authorized_canonical_authorization(other_device, binding, authorize(binding), token);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
  EXPECT_FALSE(core->has_send_capability());
  EXPECT_EQ(core->last_send_rejection, 255);
}

TEST_F(AuthorizedTransfers, BalanceRouteWithoutABoundServerWallet) {
  core->lock_wallet();
  ASSERT_TRUE(core->switch_wallet(wallet_id));
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
  json::Value b = route_binding();
  // With no server wallet bound, the binding must not name one. The second half of the test shows
  // the refusal when it does.
  b["walletId"] = nullptr;  // missing or null passes the wallet rule
  const std::string binding = text(b);
  SendAuthorizationToken t = token_for(binding, "balance_route");
  t.wallet_id = "";
  // The policy still names a wallet: it fails its own wallet rule after the gate.
  const auto named = core->sign_authorized_canonical_authorization(customer_policy(), binding, authorize(binding),
                                                                   signed_token(t));
  ASSERT_FALSE(named);
  EXPECT_FALSE(core->has_send_capability());

  json::Value named_binding = route_binding();
  const std::string with_wallet = text(named_binding);
  // The token still belongs to the first binding, but the wallet rule refuses the call before the
  // two are compared.
  const auto refused = core->sign_authorized_canonical_authorization(customer_policy(), with_wallet,
                                                                     authorize(with_wallet), signed_token(t));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(core->has_send_capability());  // refused before the gate
}

}  // namespace
}  // namespace velmorant::testing
