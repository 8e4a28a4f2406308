/*
 * Follows a send authorization token from its wire text to its signature: strict base64url is
 * decoded to JSON, the JSON is read into a struct, the struct is turned into the signed text, and
 * an Ed25519 signature is checked over that text. kValid is the common starting point, and
 * replaced() edits it as text, which lets a case hold repeated members or numbers outside 64 bits.
 */
#include "ipc/send_authorization_token.hpp"

#include <gtest/gtest.h>

#include "common/codec.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::ipc {
namespace {

// The signature is only four characters, far too short for a 64-byte Ed25519 signature, and
// reading still succeeds: checking it is a separate step.
constexpr std::string_view kValid =
    R"({"authorizationId":"auth-1","walletId":"w-1","deviceId":"d-1","kind":"noncustodial",)"
    R"("bindingHash":"ab","issuedAtUnixMs":1700000000000,"expiresAtUnixMs":1700000600000,)"
    R"("requiresTotp":true,"signature":"c2ln"})";

std::expected<SendAuthorizationToken, std::string> read(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(value.error());
  return read_send_authorization_token(*value);
}

// Edits the first match only. 1700000000000 occurs in issuedAtUnixMs alone, so the number cases
// leave the expiry untouched.
std::string replaced(std::string_view from, std::string_view to) {
  std::string s(kValid);
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
  return s;
}

TEST(SendAuthorizationToken, ReadsTheNineMembersAsObjectOrArray) {
  const auto token = read(kValid);
  ASSERT_TRUE(token) << token.error();
  EXPECT_EQ(token->authorization_id, "auth-1");
  EXPECT_EQ(token->wallet_id, "w-1");
  EXPECT_EQ(token->device_id, "d-1");
  EXPECT_EQ(token->kind, "noncustodial");
  EXPECT_EQ(token->binding_hash, "ab");
  EXPECT_EQ(token->issued_at_unix_ms, 1700000000000);
  EXPECT_EQ(token->expires_at_unix_ms, 1700000600000);
  EXPECT_TRUE(token->requires_totp);
  EXPECT_EQ(token->signature, "c2ln");

  // An array gives the values by position, in the order kValid lists its members.
  const auto array = read(R"(["auth-1","w-1","d-1","noncustodial","ab",1700000000000,1700000600000,true,"c2ln"])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->authorization_id, "auth-1");
  EXPECT_EQ(array->expires_at_unix_ms, 1700000600000);
}

TEST(SendAuthorizationToken, RecordRules) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // An object may carry unknown members, but an array must have exactly nine elements. Times must
  // be JSON integers from -9223372036854775808 to 9223372036854775807. Reading does not compare
  // them: an issue time at that maximum, far past the expiry, is accepted.
  const Case cases[] = {
      {replaced(R"("signature":"c2ln")", R"("signature":"c2ln","extra":[1,{"x":2}])"), true},
      {replaced(R"("walletId":"w-1")", R"("walletId":"w-1","walletId":"w-1")"), false},
      {replaced(R"("signature":"c2ln")", R"("signature":"c2ln","extra":1,"extra":2)"), false},
      {replaced(R"("walletId":"w-1",)", ""), false},
      {replaced(R"(,"signature":"c2ln")", ""), false},
      {replaced(R"("walletId":"w-1")", R"("walletId":null)"), false},
      {replaced(R"("kind":"noncustodial")", R"("kind":1)"), false},
      {replaced(R"("requiresTotp":true)", R"("requiresTotp":"true")"), false},
      {replaced(R"("requiresTotp":true)", R"("requiresTotp":1)"), false},
      {replaced("1700000000000", "1700000000000.0"), false},
      {replaced("1700000000000", "\"1700000000000\""), false},
      {replaced("1700000000000", "9223372036854775807"), true},
      {replaced("1700000000000", "9223372036854775808"), false},
      {replaced("1700000000000", "-9223372036854775808"), true},
      {replaced("1700000000000", "-9223372036854775809"), false},
      {replaced("1700000000000", "18446744073709551616"), false},
      {replaced("1700000000000", "1e3"), false},
      {std::string(kValid) + " \n", true},
      {std::string(kValid) + " x", false},
      {R"(["auth-1","w-1","d-1","noncustodial","ab",1,2,true])", false},
      {R"(["auth-1","w-1","d-1","noncustodial","ab",1,2,true,"c2ln","more"])", false},
      {R"("auth-1")", false},
      {"null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto token = read(c.text);
    EXPECT_EQ(token.has_value(), c.accepted) << (token ? "" : token.error());
  }
}

TEST(SendAuthorizationToken, TravelsAsStrictUrlSafeBase64WithoutPadding) {
  // The JSON's length is chosen so that its encoding needs padding and uses both URL-safe
  // characters once an alphabet is swapped.
  const std::string json_text(kValid);
  const std::string url = codec::base64url_encode(as_bytes(json_text));
  ASSERT_TRUE(decode_send_authorization_token(url));

  const std::string standard = codec::base64_encode(as_bytes(json_text));
  // kValid is 205 bytes, one more than a multiple of three, so standard base64 ends in two padding
  // signs. The assertion stops the test if an edit to kValid removes them.
  ASSERT_NE(standard.find('='), std::string::npos);
  EXPECT_FALSE(decode_send_authorization_token(standard));
  EXPECT_FALSE(decode_send_authorization_token(url + "="));
  EXPECT_FALSE(decode_send_authorization_token(url + "\n"));
  EXPECT_FALSE(decode_send_authorization_token(" " + url));
  EXPECT_FALSE(decode_send_authorization_token(""));

  // Bytes whose encoding holds "-" and "_": the standard alphabet's "+" and "/" are refused.
  const std::string odd = json_text + std::string(" \xfb\xff");  // not JSON, but shows the alphabet
  const std::string odd_url = codec::base64url_encode(as_bytes(odd));
  std::string odd_standard = odd_url;
  for (char& c : odd_standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  ASSERT_NE(odd_standard, odd_url);
  // Asked of the codec directly, because these bytes are not JSON and the token decoder would
  // refuse them in any alphabet.
  EXPECT_FALSE(codec::base64url_decode(odd_standard));

  // Non-zero unused trailing bits: the same bytes are not its canonical encoding.
  std::string trailing = url;
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // 205 bytes make 274 characters, and 274 % 4 is 2, so the last character holds two data bits and
  // four unused zero bits. Moving one place on in the alphabet, from Q to R, sets the lowest
  // unused bit, and a lenient decoder would still return the same bytes.
  if (url.size() % 4 != 0) {
    const auto pos = alphabet.find(trailing.back());
    trailing.back() = alphabet[(pos + 1) % 64];
    EXPECT_FALSE(decode_send_authorization_token(trailing));
  }
}

TEST(SendAuthorizationToken, SignedTextIsTheTagAndEightLines) {
  SendAuthorizationToken t;
  t.authorization_id = " a ";
  t.wallet_id = "";
  t.device_id = "dev";
  t.kind = "balance_route";
  t.binding_hash = "ABC";
  t.issued_at_unix_ms = -5;
  t.expires_at_unix_ms = 9223372036854775807;
  t.requires_totp = false;
  // Values go in as they are: the spaces around a stay, and an empty wallet keeps its line. The
  // signature is not part of the text, and no newline ends it.
  EXPECT_EQ(send_authorization_signed_text(t),
            "VELMORANT-BITCOIN-SEND-AUTH-v1\n"
            "authorization= a \n"
            "wallet=\n"
            "device=dev\n"
            "kind=balance_route\n"
            "binding=ABC\n"
            "issuedAtUnixMs=-5\n"
            "expiresAtUnixMs=9223372036854775807\n"
            "requires_totp=false");
  t.requires_totp = true;
  EXPECT_TRUE(send_authorization_signed_text(t).ends_with("\nrequires_totp=true"));
}

TEST(SendAuthorizationToken, SignatureIsStandardEd25519OverTheSignedText) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(0x51);
  const auto key = ed25519::SigningKey::from_seed(seed);
  SendAuthorizationToken t = *read(kValid);
  const auto sig = key.sign(as_bytes(send_authorization_signed_text(t)));
  // The signed text leaves out the signature, so setting it afterwards does not change what was
  // signed.
  t.signature = codec::base64_encode(sig);
  EXPECT_TRUE(send_authorization_signature_valid(t, key.public_key()));

  SendAuthorizationToken unpadded = t;
  // 64 bytes encode to 88 characters ending in two padding signs, and these two calls remove just
  // those.
  unpadded.signature.pop_back();
  unpadded.signature.pop_back();
  EXPECT_FALSE(send_authorization_signature_valid(unpadded, key.public_key()));

  SendAuthorizationToken short_sig = t;
  // 63 is a multiple of three, so this base64 is well formed without padding and only the length
  // is wrong.
  short_sig.signature = codec::base64_encode(ByteView(sig.data(), 63));
  EXPECT_FALSE(send_authorization_signature_valid(short_sig, key.public_key()));

  SendAuthorizationToken changed = t;
  changed.requires_totp = false;
  EXPECT_FALSE(send_authorization_signature_valid(changed, key.public_key()));

  // A key that is not a curve point (y = 2 has no x on the curve).
  std::array<std::uint8_t, 32> not_a_point{};
  // Ed25519 stores y little-endian, so a 2 in the first byte encodes y = 2.
  not_a_point[0] = 2;
  ASSERT_FALSE(ed25519::is_curve_point(not_a_point));
  EXPECT_FALSE(send_authorization_signature_valid(t, not_a_point));
}

}  // namespace
}  // namespace velmorant::ipc
