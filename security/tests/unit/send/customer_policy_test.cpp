/*
 * Runs verify_customer_policy_binding on a policy and a binding that agree, then on copies altered
 * to probe its rules. policy() and binding() build the agreeing pair afresh on each call, and
 * device_key() supplies the key that the policy names in hex. The table edits JSON values and then
 * writes the policy as text, while the hash and repeated-member tests work on the text itself. The
 * clock is passed in, so results do not depend on when the tests run.
 */
#include "ipc/customer_policy.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "common/codec.hpp"
#include "common/hash.hpp"

namespace velmorant::ipc {
namespace {

// A whole number of seconds, so kNowMs / 1000 is exactly 1700000000 and the expiry rows can sit on
// a boundary to the second.
constexpr std::int64_t kNowMs = 1700000000000;
const auto kNow = std::chrono::system_clock::time_point(std::chrono::milliseconds(kNowMs));

// The bytes run from 0xa0 to 0xbf, so each one has a letter as its first hex digit and the
// upper-case row really changes the text.
std::array<std::uint8_t, 32> device_key() {
  std::array<std::uint8_t, 32> k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(0xa0 + i);
  return k;
}

// amountSats is a number here and text in binding(), and maxFeeSats the other way round, so the
// pair agrees only when amounts are compared by value and not by JSON type.
json::Value policy() {
  json::Value p = json::Value::object();
  p["version"] = 1;
  p["kind"] = "customer";
  p["network"] = "signet";
  p["walletId"] = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5b";
  p["recipient"] = "tb1qrecipient";
  p["amountSats"] = 50000;
  p["maxFeeSats"] = "700";
  p["maxFeeRateSatVb"] = 5;
  p["expiresAt"] = kNowMs / 1000 + 600;
  p["customerPublicKey"] = codec::hex_encode(device_key());
  p["psbtHash"] = std::string(64, 'a');
  p["outputsPolicyHash"] = std::string(64, 'B');
  p["changePolicyHash"] = std::string(64, '0');
  p["operationId"] = "op-1";
  return p;
}

// The pair is accepted without customerPolicySha256, so that member is optional; once present it
// has to match, and even null is refused.
json::Value binding() {
  json::Value b = json::Value::object();
  b["kind"] = "balance_route";
  b["walletId"] = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5b";
  b["network"] = "signet";
  b["routeDirection"] = "PRIVATE_TO_MAINNET";
  b["recipient"] = "tb1qrecipient";
  b["amountSats"] = "50000";
  b["maxFeeSats"] = 700;
  b["operationId"] = "op-1";
  return b;
}

struct Row {
  const char* name;
  std::function<void(json::Value& policy, json::Value& binding)> change;
  bool accepted;
};

// Refusals share one error, so a row cannot tell which rule refused it. A new row should break a
// single rule of the accepted pair. Giving both sides the same bad value, as with testnet or a
// zero amount, rules out a mismatch as the cause.
TEST(CustomerPolicy, EveryRuleRefusesWhatBreaksIt) {
  // The rows pin down these limits: a fee rate from 1 to 20, and an expiry later than now and at
  // most 900 seconds ahead, so 1700000900 passes and 1700000901 does not. Amounts reach
  // 18446744073709551615, the largest unsigned 64-bit value. That same number as an expiry in
  // seconds cannot be multiplied by 1000 within 64 bits.
  const Row rows[] = {
      {"as built", [](auto&, auto&) {}, true},
      {"mainnet is named bitcoin",
       [](auto& p, auto& b) {
         // For this network the two sides use different words, mainnet here and bitcoin in the
         // policy, while signet and regtest are spelled alike in both.
         b["network"] = "mainnet";
         p["network"] = "bitcoin";
       },
       true},
      {"mainnet named mainnet", [](auto& p, auto& b) { b["network"] = "mainnet"; p["network"] = "mainnet"; }, false},
      {"regtest", [](auto& p, auto& b) { b["network"] = "regtest"; p["network"] = "regtest"; }, true},
      {"binding network unknown", [](auto& p, auto& b) { b["network"] = "testnet"; p["network"] = "testnet"; }, false},
      {"binding network missing", [](auto&, auto& b) { b.erase("network"); }, false},
      {"policy network other", [](auto& p, auto&) { p["network"] = "regtest"; }, false},
      {"version 2", [](auto& p, auto&) { p["version"] = 2; }, false},
      {"version 1.0", [](auto& p, auto&) { p["version"] = 1.0; }, false},
      {"version \"1\"", [](auto& p, auto&) { p["version"] = "1"; }, false},
      {"kind other", [](auto& p, auto&) { p["kind"] = "Customer"; }, false},
      {"mixed route", [](auto&, auto& b) { b["routeDirection"] = "MIXED_TO_MAINNET"; }, true},
      {"route to private", [](auto&, auto& b) { b["routeDirection"] = "MAINNET_TO_PRIVATE"; }, false},
      {"no route", [](auto&, auto& b) { b.erase("routeDirection"); }, false},
      {"walletId absent in both", [](auto& p, auto& b) { p.erase("walletId"); b.erase("walletId"); }, true},
      {"walletId only in the policy", [](auto&, auto& b) { b.erase("walletId"); }, false},
      {"walletId only in the binding", [](auto& p, auto&) { p.erase("walletId"); }, false},
      {"walletId differs", [](auto& p, auto&) { p["walletId"] = "other"; }, false},
      {"recipient differs", [](auto& p, auto&) { p["recipient"] = "tb1qother"; }, false},
      {"recipient null in both", [](auto& p, auto& b) { p["recipient"] = nullptr; b["recipient"] = nullptr; }, true},
      {"amount as text with plus", [](auto& p, auto&) { p["amountSats"] = "+50000"; }, true},
      {"amount with leading zeros", [](auto& p, auto&) { p["amountSats"] = "0050000"; }, true},
      {"amount differs", [](auto& p, auto&) { p["amountSats"] = 50001; }, false},
      {"amount zero in both", [](auto& p, auto& b) { p["amountSats"] = 0; b["amountSats"] = 0; }, false},
      {"amount as float", [](auto& p, auto&) { p["amountSats"] = 50000.0; }, false},
      {"amount negative text", [](auto& p, auto&) { p["amountSats"] = "-50000"; }, false},
      {"amount lone plus", [](auto& p, auto&) { p["amountSats"] = "+"; }, false},
      {"amount beyond 64 bits", [](auto& p, auto& b) { p["amountSats"] = "18446744073709551616"; b["amountSats"] = "18446744073709551616"; }, false},
      {"amount at 64 bits", [](auto& p, auto& b) { p["amountSats"] = "18446744073709551615"; b["amountSats"] = 18446744073709551615ULL; }, true},
      {"binding amount missing", [](auto&, auto& b) { b.erase("amountSats"); }, false},
      {"max fee differs", [](auto& p, auto&) { p["maxFeeSats"] = 701; }, false},
      {"fee rate 0", [](auto& p, auto&) { p["maxFeeRateSatVb"] = 0; }, false},
      {"fee rate 21", [](auto& p, auto&) { p["maxFeeRateSatVb"] = 21; }, false},
      {"fee rate \"20\"", [](auto& p, auto&) { p["maxFeeRateSatVb"] = "20"; }, true},
      {"fee rate 1", [](auto& p, auto&) { p["maxFeeRateSatVb"] = 1; }, true},
      {"fee rate missing", [](auto& p, auto&) { p.erase("maxFeeRateSatVb"); }, false},
      {"expires in exactly 15 minutes", [](auto& p, auto&) { p["expiresAt"] = kNowMs / 1000 + 900; }, true},
      {"expires 15 minutes and 1 s ahead", [](auto& p, auto&) { p["expiresAt"] = kNowMs / 1000 + 901; }, false},
      {"expires now", [](auto& p, auto&) { p["expiresAt"] = kNowMs / 1000; }, false},
      {"expiry as text", [](auto& p, auto&) { p["expiresAt"] = std::to_string(kNowMs / 1000 + 60); }, true},
      {"expiry overflowing milliseconds", [](auto& p, auto&) { p["expiresAt"] = 18446744073709551615ULL; }, false},
      {"expiry negative", [](auto& p, auto&) { p["expiresAt"] = -1; }, false},
      {"expiry missing", [](auto& p, auto&) { p.erase("expiresAt"); }, false},
      {"customer key upper case",
       [](auto& p, auto&) {
         std::string k = codec::hex_encode(device_key());
         for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         p["customerPublicKey"] = k;
       },
       true},
      {"customer key of another device", [](auto& p, auto&) { p["customerPublicKey"] = std::string(64, 'a'); }, false},
      {"customer key base64", [](auto& p, auto&) { p["customerPublicKey"] = codec::base64_encode(device_key()); }, false},
      {"psbt hash 63 digits", [](auto& p, auto&) { p["psbtHash"] = std::string(63, 'a'); }, false},
      {"outputs hash not hex", [](auto& p, auto&) { p["outputsPolicyHash"] = std::string(64, 'g'); }, false},
      {"change hash missing", [](auto& p, auto&) { p.erase("changePolicyHash"); }, false},
      {"operation differs", [](auto& p, auto&) { p["operationId"] = "op-2"; }, false},
      {"operation unbound", [](auto&, auto& b) { b.erase("operationId"); }, true},
      {"operation empty, unbound", [](auto& p, auto& b) { p["operationId"] = ""; b.erase("operationId"); }, false},
      {"operation not a string", [](auto& p, auto& b) { p["operationId"] = 7; b["operationId"] = 7; }, false},
      {"operation missing", [](auto& p, auto&) { p.erase("operationId"); }, false},
      {"policy hash bound but wrong", [](auto&, auto& b) { b["customerPolicySha256"] = std::string(64, 'a'); }, false},
      {"policy hash bound as null", [](auto&, auto& b) { b["customerPolicySha256"] = nullptr; }, false},
      {"policy not an object", [](auto& p, auto&) { p = json::Value::array(); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built anew for each row, so one row's edits cannot reach the next.
    json::Value p = policy();
    json::Value b = binding();
    row.change(p, b);
    // The policy goes in as text because its exact hash and its repeated members can only be
    // judged there; the binding is already parsed.
    const auto r = verify_customer_policy_binding(json::write(p), b, device_key(), kNow);
    EXPECT_EQ(r.has_value(), row.accepted);
    if (!r) {
      EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
    }
  }
}

TEST(CustomerPolicy, BoundPolicyHashIsOverTheExactTextIgnoringCase) {
  // The space and the newline are valid JSON whitespace, so the text still parses to the same
  // policy but has different bytes from json::write(policy()).
  std::string text(" ");
  text += json::write(policy());
  text.push_back('\n');
  // Taken over the whole text, surrounding whitespace included; a verifier that parsed and rewrote
  // the policy before hashing would get another digest.
  std::string digest = codec::hex_encode(hash::sha256(as_bytes(text)));
  json::Value b = binding();
  b["customerPolicySha256"] = digest;
  EXPECT_TRUE(verify_customer_policy_binding(text, b, device_key(), kNow));
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  b["customerPolicySha256"] = digest;
  EXPECT_TRUE(verify_customer_policy_binding(text, b, device_key(), kNow));
  // The same policy written differently has another hash.
  EXPECT_FALSE(verify_customer_policy_binding(json::write(policy()), b, device_key(), kNow));
}

TEST(CustomerPolicy, ARepeatedMemberIsNeverSigned) {
  std::string text = json::write(policy());
  // Position 1 is just after the opening brace, and the trailing comma keeps the text well formed.
  // amountSats then appears as 1 and again as 50000, so parsers that keep the first or the last
  // would disagree on the amount.
  text.insert(1, R"("amountSats":1,)");
  EXPECT_FALSE(verify_customer_policy_binding(text, binding(), device_key(), kNow));
  std::string nested = json::write(policy());
  // Here the repeat is inside a nested object, and the top-level names stay unique.
  nested.insert(1, R"("extra":{"a":1,"a":2},)");
  EXPECT_FALSE(verify_customer_policy_binding(nested, binding(), device_key(), kNow));
  EXPECT_FALSE(verify_customer_policy_binding("{} x", binding(), device_key(), kNow));
}

TEST(CustomerPolicy, AClockBefore1970Refuses) {
  // One millisecond before the epoch, which gives a negative Unix time; the pair itself is the
  // accepted one.
  const auto before = std::chrono::system_clock::time_point(std::chrono::milliseconds(-1));
  EXPECT_FALSE(verify_customer_policy_binding(json::write(policy()), binding(), device_key(), before));
}

}  // namespace
}  // namespace velmorant::ipc
