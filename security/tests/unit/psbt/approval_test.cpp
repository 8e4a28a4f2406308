/*
 * Tests how a signed approval is checked and read. Most envelopes come from the fixture and pass
 * through verify, which fixes wallet, PSBT and time so that a case changes just what it tests;
 * reason turns the result into text to compare. The reader tests skip signatures and give bytes or
 * JSON values straight to the payload and envelope readers. The last test covers the JSON written
 * from outputs and change, where member order matters.
 */
#include <gtest/gtest.h>

#include "bitcoin/approval.hpp"
#include "bitcoin/approval_verification.hpp"
#include "unit/psbt/approval_fixture.hpp"

namespace velmorant::bitcoin {
namespace {

using testing::payload_json;
using testing::service_key;
using testing::sign_payload;
using testing::sign_text;

// Any valid base64 text serves as the PSBT here: this check only hashes its bytes.
constexpr std::string_view kPsbt = "cHNidP8BAAoCAAAAAAAAAAAAAA==";
constexpr std::string_view kWallet = "server-wallet-1";
// Earlier than the fixture's default expiry of 2000000000, so an approval expires here only if the
// case sets its own time.
constexpr std::uint64_t kNow = 1900000000;

std::string reason(const Result<ApprovalPayload>& r) { return r ? "ok" : r.error().message(); }

// The trusted key is the one of service_key() with its default seed, whoever signed the envelope.
// A case signed with service_key(9) therefore fails on the signature.
Result<ApprovalPayload> verify(const ApprovalEnvelope& env, std::uint64_t now = kNow,
                               std::string_view psbt = kPsbt, std::string_view wallet = kWallet) {
  return verify_approval_envelope_with_key(env, psbt, wallet, now, testing::key_bytes(service_key()));
}

TEST(ApprovalEnvelope, SignedPayloadVerifiesAndReadsEveryField) {
  auto p = payload_json(kPsbt);
  // Uses the largest values the types hold: vout 4294967295 is the 32-bit maximum and the output
  // amount 18446744073709551615 the 64-bit one. A reader that went through a signed or floating
  // type would change them. The amounts need not add up, because verification of the envelope does
  // not compare them with the PSBT.
  p["inputs"].push_back({{"txid", std::string(64, 'a')}, {"vout", 4294967295u}, {"amountSats", 5},
                         {"scriptPubkey", "0014ab"}, {"path", "m/84'/1'/0'/0/3"}});
  p["outputs"].push_back({{"role", "recipient"}, {"address", "tb1qxyz"}, {"amountSats", 18446744073709551615u}});
  // Path notation and letter case must come back as written, so the h markers and the upper-case
  // script are not normalised while reading.
  p["change"] = {{"address", "tb1qchange"}, {"amountSats", 7}, {"path", "84h/1h/0h/1/0"}, {"scriptPubkey", "0014AB"}};
  p["minerFeeSats"] = 141;
  p["maximum"] = 1000;
  const auto r = verify(sign_payload(p, service_key()));
  ASSERT_TRUE(r) << reason(r);
  EXPECT_EQ(r->approval_version, 1);
  EXPECT_EQ(r->approval_id, "appr-1");
  EXPECT_EQ(r->network, "signet");
  EXPECT_EQ(r->policy_version, 3u);
  EXPECT_EQ(r->nonce, "n-1");
  ASSERT_EQ(r->inputs.size(), 1u);
  EXPECT_EQ(r->inputs[0].vout, 4294967295u);
  EXPECT_EQ(r->inputs[0].path, "m/84'/1'/0'/0/3");
  ASSERT_EQ(r->outputs.size(), 1u);
  EXPECT_EQ(r->outputs[0].amount_sats, 18446744073709551615u);
  ASSERT_TRUE(r->change);
  EXPECT_EQ(r->change->script_pubkey, "0014AB");
  EXPECT_EQ(r->miner_fee_sats, 141u);
  EXPECT_EQ(r->maximum, 1000u);
}

// Each case gives one envelope, time and PSBT with the exact message expected. Faults in the
// encoding or length of the envelope's parts give the bare "invalid signing request"; faults found
// from the signature check onwards carry the PSBT prefix and name the check that refused.
TEST(ApprovalEnvelope, ChecksRunInOrderWithTheirOwnErrors) {
  const auto key = service_key();
  const auto other = service_key(9);
  // Signs after the change, so the signature is valid and the case reaches the check for that
  // member.
  auto with = [&](const char* member, json::Value v) {
    auto p = payload_json(kPsbt);
    p[member] = std::move(v);
    return sign_payload(p, key);
  };
  const auto good = sign_payload(payload_json(kPsbt), key);
  const std::string invalid_request = "invalid signing request";
  const std::string prefix = "invalid bitcoin PSBT: ";

  struct Case {
    const char* name;
    ApprovalEnvelope envelope;
    std::uint64_t now;
    std::string psbt;
    std::string expected;
  };
  auto payload_text = json::write(payload_json(kPsbt));
  auto sig = key.sign(as_bytes(payload_text));
  const std::string sig_b64 = codec::base64_encode(sig);
  const std::string payload_b64 = codec::base64_encode(as_bytes(payload_text));
  // Drops the trailing = signs; the decoder must insist on them, as the case without padding is an
  // invalid request.
  auto unpadded = [](std::string s) {
    while (!s.empty() && s.back() == '=') s.pop_back();
    return s;
  };
  // One byte short of and one byte beyond the 64 of an Ed25519 signature, to show that the length
  // is tested before the signature itself.
  Bytes sig63(sig.begin(), sig.end() - 1);
  Bytes sig65(sig.begin(), sig.end());
  sig65.push_back(0);
  // Same members, other spacing: the signature covers the exact bytes.
  const std::string spaced = "{ " + payload_text.substr(1);

  // Version 2 can be read and fails the version check, while 300 is refused already as an
  // unreadable payload. An approval must expire strictly later than now: kNow is expired, kNow + 1
  // is fine. Wallet and network names are compared with their letter case, but the hash in upper
  // case still matches. The hash covers decoded bytes, so the digest of the base64 text itself is
  // a mismatch.
  const Case cases[] = {
      {"payload not base64", {"***", sig_b64}, kNow, std::string(kPsbt), invalid_request},
      {"signature not base64", {payload_b64, "***"}, kNow, std::string(kPsbt), invalid_request},
      {"signature without padding", {payload_b64, unpadded(sig_b64)}, kNow, std::string(kPsbt), invalid_request},
      {"signature of 63 bytes", {payload_b64, codec::base64_encode(sig63)}, kNow, std::string(kPsbt), invalid_request},
      {"signature of 65 bytes", {payload_b64, codec::base64_encode(sig65)}, kNow, std::string(kPsbt), invalid_request},
      {"signature by another key", sign_payload(payload_json(kPsbt), other), kNow, std::string(kPsbt),
       prefix + "approval signature is invalid"},
      {"re-serialized payload", {codec::base64_encode(as_bytes(spaced)), sig_b64}, kNow, std::string(kPsbt),
       prefix + "approval signature is invalid"},
      {"version 2", with("approvalVersion", 2), kNow, std::string(kPsbt), prefix + "approval version is invalid"},
      {"version 300", with("approvalVersion", 300), kNow, std::string(kPsbt), prefix + "approval payload is invalid"},
      {"expires this second", with("expiresAt", kNow), kNow, std::string(kPsbt), prefix + "approval is expired"},
      {"expires next second", with("expiresAt", kNow + 1), kNow, std::string(kPsbt), "ok"},
      {"other wallet", with("walletId", "server-wallet-2"), kNow, std::string(kPsbt),
       prefix + "approval wallet does not match"},
      {"wallet differs in case", with("walletId", "Server-wallet-1"), kNow, std::string(kPsbt),
       prefix + "approval wallet does not match"},
      {"network Signet", with("network", "Signet"), kNow, std::string(kPsbt), prefix + "approval network is invalid"},
      {"network testnet", with("network", "testnet"), kNow, std::string(kPsbt), prefix + "approval network is invalid"},
      {"network mainnet", with("network", "mainnet"), kNow, std::string(kPsbt), "ok"},
      {"network regtest", with("network", "regtest"), kNow, std::string(kPsbt), "ok"},
      {"PSBT with a line break", good, kNow, std::string(kPsbt.substr(0, 8)) + "\n" + std::string(kPsbt.substr(8)),
       prefix + "PSBT is not base64"},
      {"hash in upper case", with("psbtSha256", [] {
         auto h = testing::psbt_digest_hex(kPsbt);
         for (auto& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return h;
       }()), kNow, std::string(kPsbt), "ok"},
      {"hash of the base64 text", with("psbtSha256", codec::hex_encode(hash::sha256(as_bytes(kPsbt)))), kNow,
       std::string(kPsbt), prefix + "approval PSBT hash does not match"},
      {"hash of another PSBT", good, kNow, "cHNidP8BAAoCAAAAAAAAAAAAAQ==", prefix + "approval PSBT hash does not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reason(verify(c.envelope, c.now, c.psbt)), c.expected);
  }

  // Expiry is checked before the wallet.
  auto p = payload_json(kPsbt, kNow);
  // Both faults are present at once; only the message shows which check ran first.
  p["walletId"] = "someone-else";
  EXPECT_EQ(reason(verify(sign_payload(p, key))), prefix + "approval is expired");
}

// A key that cannot be decoded to a point gives the request error, not the one for an invalid
// signature, even though the envelope itself is properly signed.
TEST(ApprovalEnvelope, KeyThatIsNoCurvePointIsAnInvalidRequest) {
  // Searches for such a key by counting up the first byte over 31 zero bytes until is_curve_point
  // says no. The ASSERT below guards against the loop ending without a find, which would leave the
  // test checking the wrong thing.
  ApprovalKey not_a_point{};
  for (int b = 2; b < 256; ++b) {
    not_a_point[0] = static_cast<std::uint8_t>(b);
    if (!ed25519::is_curve_point(not_a_point)) break;
  }
  ASSERT_FALSE(ed25519::is_curve_point(not_a_point));
  const auto r = verify_approval_envelope_with_key(sign_payload(payload_json(kPsbt), service_key()), kPsbt,
                                                   kWallet, kNow, not_a_point);
  EXPECT_EQ(reason(r), "invalid signing request");
}

// Feeds the reader text edited by hand, since a JSON writer could not produce duplicate members,
// -0 or trailing text. Unknown members are accepted whatever their type, but a duplicate is
// refused even among unknown ones.
TEST(ApprovalPayload, ReaderRulesRefuseWhatTheyMust) {
  const std::string base = json::write(payload_json(kPsbt));
  // The text to replace must occur exactly as json::write puts it, without spaces and in the order
  // payload_json sets the members. Removing ",\"nonce\"..." relies on nonce not being first, and
  // removing "\"change\":null," on change not being last.
  auto replace = [&](std::string_view from, std::string_view to) {
    std::string s = base;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    return s;
  };
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  // Numbers must be plain unsigned integers that fit their field: 1.0, 1e2, -0 and a quoted 0 all
  // fail, as do 18446744073709551616 for 64 bits and 4294967296 for 32 bits. Only change may be
  // left out. A record may also be an array of its members in order, but then with its full
  // length: the input with five elements is read, the one with four is not.
  const Case cases[] = {
      {"as written", base, true},
      {"white space after", base + " \n\t", true},
      {"text after", base + "x", false},
      {"second value", base + "{}", false},
      {"byte order mark", "\xEF\xBB\xBF" + base, false},
      {"unknown members of any type", replace("\"nonce\"", "\"extra\":{\"a\":[1,2.5,null]},\"x\":-1,\"nonce\""), true},
      {"change missing", replace("\"change\":null,", ""), true},
      {"nonce missing", replace(",\"nonce\":\"n-1\"", ""), false},
      {"duplicate member", replace("\"nonce\"", "\"walletId\":\"server-wallet-1\",\"nonce\""), false},
      {"duplicate unknown member", replace("\"nonce\"", "\"x\":1,\"x\":2,\"nonce\""), false},
      {"quoted number", replace("\"minerFeeSats\":0", "\"minerFeeSats\":\"0\""), false},
      {"negative number", replace("\"minerFeeSats\":0", "\"minerFeeSats\":-1"), false},
      {"negative zero", replace("\"minerFeeSats\":0", "\"minerFeeSats\":-0"), false},
      {"fraction", replace("\"minerFeeSats\":0", "\"minerFeeSats\":1.0"), false},
      {"exponent", replace("\"minerFeeSats\":0", "\"minerFeeSats\":1e2"), false},
      {"beyond 64 bits", replace("\"minerFeeSats\":0", "\"minerFeeSats\":18446744073709551616"), false},
      {"policy version beyond 32 bits", replace("\"policyVersion\":3", "\"policyVersion\":4294967296"), false},
      {"text as number", replace("\"nonce\":\"n-1\"", "\"nonce\":1"), false},
      {"inputs not a list", replace("\"inputs\":[]", "\"inputs\":{}"), false},
      {"input with a duplicate member",
       replace("\"inputs\":[]",
               "\"inputs\":[{\"txid\":\"a\",\"vout\":0,\"vout\":0,\"amountSats\":1,\"scriptPubkey\":\"\",\"path\":\"\"}]"),
       false},
      {"input as an array", replace("\"inputs\":[]", "\"inputs\":[[\"a\",0,1,\"00\",\"m\"]]"), true},
      {"input array too short", replace("\"inputs\":[]", "\"inputs\":[[\"a\",0,1,\"00\"]]"), false},
      {"input vout beyond 32 bits",
       replace("\"inputs\":[]",
               "\"inputs\":[{\"txid\":\"a\",\"vout\":4294967296,\"amountSats\":1,\"scriptPubkey\":\"\",\"path\":\"\"}]"),
       false},
      {"output missing amount", replace("\"outputs\":[]", "\"outputs\":[{\"role\":\"recipient\",\"address\":\"a\"}]"),
       false},
      {"change not a record", replace("\"change\":null", "\"change\":5"), false},
      {"not an object", "[1]", false},
      {"not JSON", "{", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = read_approval_payload(as_bytes(c.text));
    EXPECT_EQ(r.has_value(), c.ok) << (r ? "" : r.error().message());
    // Whatever the cause, a refusal must have the Serialization kind, so callers can tell
    // unreadable payloads by kind.
    if (!r) {
      EXPECT_TRUE(r.error().is(SecurityError::Kind::Serialization));
    }
  }

  // The whole payload as an array in field order.
  const std::string as_array =
      "[1,\"a\",\"w\",\"signet\",5,\"00\",[],[[\"recipient\",\"tb1q\",3]],null,1,2,3,\"n\"]";
  // Thirteen values stand in the order payload_json uses, so the 1, 2, 3 near the end are miner
  // fee, policy version and maximum. Expiry 5 and hash "00" are accepted, because the reader
  // judges only the form; expiry, network and hash are checked by the envelope verification.
  const auto r = read_approval_payload(as_bytes(as_array));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outputs.at(0).amount_sats, 3u);
  EXPECT_FALSE(r->change);
}

// The envelope follows the same two forms as the payload: an object, where unknown members are
// ignored and duplicates refused, or an array, which must have exactly two strings.
TEST(ApprovalEnvelope, ReadsObjectOrArrayOfTwoStrings) {
  // Dereferences the parse result unchecked, so each text here must be well-formed JSON; only its
  // shape may be wrong.
  auto parse = [](std::string_view text) { return read_approval_envelope(*json::parse(text)); };
  const auto object = parse(R"({"payloadBase64":"cA==","signatureBase64":"cw==","other":1})");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->payload_base64, "cA==");
  EXPECT_EQ(object->signature_base64, "cw==");
  const auto array = parse(R"(["cA==","cw=="])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->signature_base64, "cw==");
  EXPECT_FALSE(parse(R"(["cA==","cw==","x"])"));
  EXPECT_FALSE(parse(R"(["cA=="])"));
  EXPECT_FALSE(parse(R"({"payloadBase64":"cA=="})"));
  EXPECT_FALSE(parse(R"({"payloadBase64":"cA==","signatureBase64":5})"));
  EXPECT_FALSE(parse(R"({"payloadBase64":"cA==","payloadBase64":"cA==","signatureBase64":"cw=="})"));
  EXPECT_FALSE(parse("\"cA==\""));
}

// Compares the written text rather than the values, so a changed member order fails as well. A
// missing change becomes null instead of being left out.
TEST(ApprovalPayload, ComparisonValuesHaveTheirMembersInOrder) {
  const ApprovalOutput out{"service_fee", "tb1qfee", 250};
  EXPECT_EQ(json::write(approval_output_json(out)), R"({"role":"service_fee","address":"tb1qfee","amountSats":250})");
  EXPECT_EQ(json::write(approval_outputs_json({out, out})),
            R"([{"role":"service_fee","address":"tb1qfee","amountSats":250},{"role":"service_fee","address":"tb1qfee","amountSats":250}])");
  EXPECT_EQ(json::write(approval_change_json(std::nullopt)), "null");
  const ApprovalChange change{"tb1qc", 9, "m/84'/1'/0'/1/0", "0014aa"};
  EXPECT_EQ(json::write(approval_change_json(change)),
            R"({"address":"tb1qc","amountSats":9,"path":"m/84'/1'/0'/1/0","scriptPubkey":"0014aa"})");
}

}  // namespace
}  // namespace velmorant::bitcoin
