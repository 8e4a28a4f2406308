/*
 * Checks how a signed grant is verified and how the name commitment inside it is computed. The
 * grant tests build a valid grant for "Alice", alter its fields, its text, its signature or the
 * trust key, and pass the result to verify_profile_name_grant. Grants are signed after their
 * fields are altered, so a refusal there comes from the content and not from a stale signature. A
 * refused grant has to carry one particular error kind, which the refused helper checks. The last
 * test calls profile_name_commitment directly and needs no keys.
 */
#include "vault/profile_name_grant.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "unit/profile_name/profile_name_test_support.hpp"

namespace velmorant {
namespace {

using namespace profile_name_test;
using profile_name_store::profile_name_commitment;
using profile_name_store::verify_profile_name_grant;

// A failure of another kind gives false here, so a test using this also pins the error kind. The
// error is read only after !r has shown that there is one.
bool refused(const Result<ProfileNameGrant>& r) {
  return !r && r.error().kind() == SecurityError::Kind::InvalidSigningRequest;
}

class ProfileNameGrantTest : public ::testing::Test {
 protected:
  ed25519::SigningKey service = store_test::key_from(42);
  Wallet wallet = store_test::make_wallet();

  // Signs whatever JSON the fields produce and verifies it with the matching public key. The
  // signature therefore fits even a malformed grant, and the outcome depends on the grant's
  // content alone.
  Result<ProfileNameGrant> verify(const GrantFields& g) {
    const auto s = sign_grant(service, g.json());
    return verify_profile_name_grant(s.payload, s.signature, service.public_key());
  }
};

TEST_F(ProfileNameGrantTest, ValidGrantReadsEveryMember) {
  auto g = grant_for(wallet.public_info, "Alice");
  const auto r = verify(g);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->domain, "VELMORANT-PROFILE-NAME-GRANT-v1");
  EXPECT_EQ(r->wallet_id, "srv-wallet-1");
  EXPECT_EQ(r->device_public_key, wallet.public_info.device_public_key);
  EXPECT_EQ(r->proof_hash, kProofHash);
  EXPECT_EQ(r->name_commitment, commitment_of("Alice"));
  EXPECT_EQ(r->issued_at, 1700000000000);
  // The lifetime is 1700000015000 - 1700000000000 = 15000, the exact difference that the table
  // below requires.
  EXPECT_EQ(r->expires_at, 1700000015000);
  EXPECT_FALSE(r->mfa_required);
  EXPECT_EQ(r->factor, "none");
}

TEST_F(ProfileNameGrantTest, GrantRulesTable) {
  struct Case {
    // Edits a valid grant in place. Times and the boolean are held as raw JSON text, so a row can
    // put a fraction, a quoted string or an oversized number where the plain value belongs.
    std::function<void(GrantFields&)> change;
    bool ok;
    const char* why;
  };
  // The lifetime must be exactly 15000, and the extreme rows test the subtraction.
  // 9223372036854775807 - 9223372036854760807 is 15000 and passes. In the overflow row,
  // -9223372036854760809 - 9223372036854775807 would wrap in 64 bits to exactly 15000, so a check
  // that ignored overflow would accept it. The row after that expires at 9223372036854775808, one
  // more than a signed 64-bit integer holds.
  const Case cases[] = {
      {[](GrantFields&) {}, true, "base"},
      {[](GrantFields& g) { g.mfa_required = "true"; g.factor = "totp"; }, true, "totp"},
      {[](GrantFields& g) { g.mfa_required = "true"; g.factor = "backup"; }, true, "backup"},
      {[](GrantFields& g) { g.mfa_required = "true"; g.factor = "none"; }, false, "mfa without factor"},
      {[](GrantFields& g) { g.factor = "totp"; }, false, "factor without mfa"},
      {[](GrantFields& g) { g.mfa_required = "true"; g.factor = "TOTP"; }, false, "capital factor"},
      {[](GrantFields& g) { g.factor = "None"; }, false, "capital none"},
      {[](GrantFields& g) { g.domain = "VELMORANT-PROFILE-NAME-GRANT-v2"; }, false, "domain"},
      {[](GrantFields& g) { g.issued_at = "0"; g.expires_at = "15000"; }, false, "issuedAt 0"},
      {[](GrantFields& g) { g.issued_at = "1"; g.expires_at = "15001"; }, true, "issuedAt 1"},
      {[](GrantFields& g) { g.expires_at = "1700000014999"; }, false, "lifetime 14999"},
      {[](GrantFields& g) { g.expires_at = "1700000015001"; }, false, "lifetime 15001"},
      {[](GrantFields& g) { g.issued_at = "1000"; g.expires_at = "16000"; }, true, "long expired: no clock"},
      {[](GrantFields& g) { g.issued_at = "9223372036854760807"; g.expires_at = "9223372036854775807"; }, true,
       "at the top of the range"},
      {[](GrantFields& g) { g.issued_at = "9223372036854775807"; g.expires_at = "-9223372036854760809"; }, false,
       "difference overflows"},
      {[](GrantFields& g) { g.issued_at = "1"; g.expires_at = "9223372036854775808"; }, false, "past int64"},
      {[](GrantFields& g) { g.issued_at = "1700000000000.0"; }, false, "fractional time"},
      {[](GrantFields& g) { g.issued_at = "\"1700000000000\""; }, false, "time as text"},
      {[](GrantFields& g) { g.mfa_required = "\"false\""; }, false, "boolean as text"},
      {[](GrantFields& g) { g.mfa_required = "0"; }, false, "boolean as number"},
      {[](GrantFields& g) {
         // The cast to unsigned char is needed because std::toupper is undefined for negative
         // values other than EOF, and plain char may be signed.
         for (auto& c : g.name_commitment) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       false, "upper-case commitment"},
      {[](GrantFields& g) { g.proof_hash.pop_back(); }, false, "short proof hash"},
      {[](GrantFields& g) { g.proof_hash[0] = 'g'; }, false, "proof hash not hex"},
      {[](GrantFields& g) { g.extra = R"(,"note":"x")"; }, false, "extra member"},
      {[](GrantFields& g) { g.extra = R"(,"factor":"none")"; }, false, "member twice"},
      {[](GrantFields& g) { g.wallet_id = "anything at all"; }, true, "walletId not examined"},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh grant, so one row's change can't leak into the next.
    auto g = grant_for(wallet.public_info, "Alice");
    c.change(g);
    const auto r = verify(g);
    // A non-fatal check lets the remaining rows run, and c.why names the row that failed.
    EXPECT_EQ(r.has_value(), c.ok) << c.why;
    if (!c.ok) {
      EXPECT_TRUE(refused(r)) << c.why;
    }
  }
}

TEST_F(ProfileNameGrantTest, ArrayFormAndTrailingWhiteSpace) {
  const auto g = grant_for(wallet.public_info, "Alice");
  // The array form carries values without names, so their order decides which member each one
  // fills. The times 5 and 15005 keep the lifetime at 15000, and true goes with "backup" to
  // satisfy the factor rule.
  const std::string array = R"(["VELMORANT-PROFILE-NAME-GRANT-v1","w",")" + g.device_public_key + R"(",")" +
                            g.proof_hash + R"(",")" + g.name_commitment + R"(",5,15005,true,"backup"])";
  auto s = sign_grant(service, array);
  EXPECT_TRUE(verify_profile_name_grant(s.payload, s.signature, service.public_key()));
  // White space after the JSON value is accepted, while any other trailing character is refused
  // even though the signature covers it.
  s = sign_grant(service, g.json() + " \n");
  EXPECT_TRUE(verify_profile_name_grant(s.payload, s.signature, service.public_key()));
  s = sign_grant(service, g.json() + "x");
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload, s.signature, service.public_key())));
}

TEST_F(ProfileNameGrantTest, EncodingAndSizeLimits) {
  const auto g = grant_for(wallet.public_info, "Alice");
  const auto s = sign_grant(service, g.json());
  const auto key = service.public_key();

  // Payload and signature texts are bounded before anything is decoded.
  std::string padded_json = g.json() + std::string(4096, ' ');
  const auto big = sign_grant(service, padded_json);
  // Makes sure the padded text really is over the limit, so that the refusal below tests size.
  EXPECT_GT(big.payload.size(), 4096u);
  EXPECT_TRUE(refused(verify_profile_name_grant(big.payload, big.signature, key)));
  std::string fits_json = g.json();
  while (codec::base64_encode(as_bytes(fits_json + "    ")).size() <= 4096) fits_json += "    ";
  // The loop above adds four spaces at a time while the encoding stays within 4096 characters.
  // Since 4096 base64 characters hold 3072 bytes, it stops with 3069 to 3072 bytes of JSON, which
  // is 4092 or 4096 characters.
  const auto fits = sign_grant(service, fits_json);
  EXPECT_LE(fits.payload.size(), 4096u);
  EXPECT_TRUE(verify_profile_name_grant(fits.payload, fits.signature, key));
  // A 64-byte signature is 88 base64 characters, so 41 more are added to reach 129.
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload, s.signature + std::string(129 - s.signature.size(), '='), key)));

  std::string unpadded = s.payload;
  while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
  // Base64 has no padding when the byte count is a multiple of three. There is then nothing to
  // strip, and the check is skipped.
  if (unpadded != s.payload) {
    EXPECT_TRUE(refused(verify_profile_name_grant(unpadded, s.signature, key)));
  }
  // A newline is harmless inside the signed JSON but not after the base64 text that carries it.
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload + "\n", s.signature, key)));
  auto raw_sig = codec::base64_decode(s.signature).value();
  raw_sig.pop_back();
  // The 63 remaining bytes are encoded again, so the text is well-formed base64 and the signature
  // length is what is wrong.
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload, codec::base64_encode(raw_sig), key)));
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload, "", key)));
}

TEST_F(ProfileNameGrantTest, SignatureRules) {
  const auto g = grant_for(wallet.public_info, "Alice");
  const auto s = sign_grant(service, g.json());
  const auto key = service.public_key();
  // The unchanged grant has to pass first, or the refusals below would prove nothing.
  ASSERT_TRUE(verify_profile_name_grant(s.payload, s.signature, key));

  // Signed by another key.
  const auto other = store_test::key_from(43);
  // Tests the mismatch from both sides: first the wrong trust key for a good signature, then a
  // wrong signer against the right trust key.
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload, s.signature, other.public_key())));
  const auto by_other = sign_grant(other, g.json());
  EXPECT_TRUE(refused(verify_profile_name_grant(by_other.payload, by_other.signature, key)));

  // A trust key that is not a curve point, or not 32 bytes.
  const std::array<std::uint8_t, 32> not_a_point = {
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f};
  // Read as little-endian, these bytes are 2^255 - 1, which is above the field prime 2^255 - 19.
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload, s.signature, not_a_point)));
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload, s.signature, ByteView(key).first(31))));

  // A non-canonical scalar: S + L verifies under lax rules, never here.
  auto sig = codec::base64_decode(s.signature).value();
  // The order L of the Ed25519 base point, least significant byte first. The final 0x10 is its
  // 2^252 term.
  static const std::uint8_t kL[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                      0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  unsigned carry = 0;
  // Adds L to S, which fills bytes 32 to 63 of the signature, one byte at a time from the lowest.
  // If a byte of S is 0x20, then 0x20 + 0xed = 0x10d stores 0x0d and carries 1.
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = sig[32 + i] + kL[i] + carry;
    sig[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  // A canonical S is below L, so S + L stays below 2^254 and fits in 32 bytes. A carry left over
  // would mean that the value had been cut off.
  ASSERT_EQ(carry, 0u);
  EXPECT_TRUE(refused(verify_profile_name_grant(s.payload, codec::base64_encode(sig), key)));
}

// The eight points of small order (encodings from the published Ed25519 edge cases).
const char* const kSmallOrderPoints[] = {
    "0100000000000000000000000000000000000000000000000000000000000000",
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    "0000000000000000000000000000000000000000000000000000000000000000",
    "0000000000000000000000000000000000000000000000000000000000000080",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
};

TEST_F(ProfileNameGrantTest, SmallOrderForgeriesAreRefused) {
  // With a small-order trust key, a signature (R, 0) with R of small order verifies under
  // the cofactorless RFC 8032 equation whenever R = -[k]A. Find such a forgery of a real
  // grant (varying trailing white space, which the reader accepts), then show it is refused.
  const auto weak_key = codec::hex_decode("c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa").value();
  const auto g = grant_for(wallet.public_info, "Alice");
  bool found = false;
  // Each pad changes the message and so the hash k, giving new chances for some R to match. The
  // search stops after the first pad that yields a forgery, but the inner loop still tries every
  // point for that pad.
  for (int pad = 0; pad < 64 && !found; ++pad) {
    const std::string json = g.json() + std::string(static_cast<std::size_t>(pad), ' ');
    for (const char* r : kSmallOrderPoints) {
      Bytes sig = codec::hex_decode(r).value();
      // The 32 zero bytes appended here are S. Zero is within the canonical range, so the scalar
      // rule is not what refuses this signature.
      sig.resize(64, 0);
      // Only signatures that the standard equation accepts go on to the check below.
      if (!ed25519::verify_standard(weak_key, as_bytes(json), sig)) continue;
      found = true;
      EXPECT_TRUE(refused(verify_profile_name_grant(codec::base64_encode(as_bytes(json)),
                                                    codec::base64_encode(sig), weak_key)));
    }
  }
  // Without a forgery the loop would have checked nothing, and the test would pass without showing
  // anything.
  EXPECT_TRUE(found) << "a lax verifier accepts some forgery of this grant";

  // A small-order R with an honest key, from the published cases: refused as well.
  const auto mixed_key = codec::hex_decode("f7badec5b8abeaf699583992219b7b223f1df3fbbea919844e3f7c554a43dd43").value();
  const auto message = codec::hex_decode("aebf3f2601a0c8c5d39cc7d8911642f740b78168218da8471772b35f9d35b9ab").value();
  const auto small_r_sig = codec::hex_decode(
      "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa8c4bd45aecaca5b24fb97bc10ac27ac8751a7dfe1baff8b953ec9f5833ca260e").value();
  // The message is 32 raw bytes and not a grant, so strict verification is called directly to show
  // that the signature itself is refused.
  EXPECT_FALSE(ed25519::verify_strict(mixed_key, message, small_r_sig));
  EXPECT_TRUE(refused(verify_profile_name_grant(codec::base64_encode(message), codec::base64_encode(small_r_sig),
                                                mixed_key)));
}

TEST(ProfileNameCommitment, DigestAndRules) {
  const auto c = profile_name_commitment("Alice Smith", kSalt);
  // Stops the test on failure, because the next line dereferences the result.
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, commitment_of("Alice Smith"));
  // Independent value: SHA-256("VELMORANT-PROFILE-NAME-v1\n" + 64 zeros + "\nA").
  EXPECT_EQ(*profile_name_commitment("A", std::string(64, '0')),
            codec::hex_encode(hash::sha256(as_bytes("VELMORANT-PROFILE-NAME-v1\n" + std::string(64, '0') + "\nA"))));
  EXPECT_FALSE(profile_name_commitment("Mary-Jane", kSalt));
  EXPECT_FALSE(profile_name_commitment("", kSalt));
  EXPECT_FALSE(profile_name_commitment("Alice", std::string(63, '0')));
  // The length is right here, but a salt in upper-case hex is refused, like the upper-case
  // commitment in the grant table.
  EXPECT_FALSE(profile_name_commitment("Alice", std::string(64, 'A')));
  // A bad salt reports the same error kind as a refused grant.
  EXPECT_EQ(profile_name_commitment("Alice", "x").error().kind(), SecurityError::Kind::InvalidSigningRequest);
}

}  // namespace
}  // namespace velmorant
