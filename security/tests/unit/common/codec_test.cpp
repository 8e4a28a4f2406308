/*
 * Fixes the exact text forms that the Base64, URL-safe Base64 and hex codecs write and accept.
 * Each decoder is held to one spelling per value, apart from the hex variant that takes either
 * case, so near-miss texts have to yield an empty result instead of a best effort.
 */
#include "common/codec.hpp"

#include <gtest/gtest.h>

namespace velmorant::codec {
namespace {

TEST(Base64, StandardPaddedRoundTripsAndRefusesEveryNonCanonicalForm) {
  EXPECT_EQ(base64_encode(as_bytes("")), "");
  EXPECT_EQ(base64_encode(as_bytes("f")), "Zg==");
  EXPECT_EQ(base64_encode(as_bytes("fo")), "Zm8=");
  EXPECT_EQ(base64_encode(as_bytes("foo")), "Zm9v");
  EXPECT_EQ(base64_encode(Bytes{0xfb, 0xff}), "+/8=");
  struct Case {
    const char* text;
    bool ok;
  };
  // In "Zg==" the g is 32, or 100000, whose low four bits fall outside the single byte. The h in
  // "Zh==" is 33 and sets one of them, so accepting it would give "f" a second spelling.
  const Case cases[] = {
      {"", true},        {"Zg==", true},     {"Zm8=", true},     {"+/8=", true},
      {"Zg", false},     // missing padding
      {"Zg=", false},    // short padding
      {"Zg===", false},  // extra padding
      {"Zh==", false},   // non-zero trailing bits
      {"Zm9=", false},   // non-zero trailing bits
      {"Zm 9v", false},  {"Zm9v\n", false}, {" Zm9v", false},  // white space
      {"-_8=", false},   // URL-safe alphabet
      {"Zm9v====", false}, {"=Zm9", false}, {"Zm=v", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64_decode(c.text).has_value(), c.ok);
  }
  EXPECT_EQ(*base64_decode("Zm8="), Bytes({'f', 'o'}));
  auto secret = base64_decode_secret("Zm9v");
  ASSERT_TRUE(secret);
  EXPECT_EQ(secret->view(), "foo");
}

TEST(Base64, UrlSafeUnpaddedIsStrict) {
  EXPECT_EQ(base64url_encode(Bytes{0xfb, 0xff}), "-_8");
  EXPECT_EQ(*base64url_decode("-_8"), Bytes({0xfb, 0xff}));
  // "-_9" ends in 61 where "-_8" ends in 60, which sets an unused bit; a lone "Z" carries six
  // bits, too few for a byte.
  for (const char* bad : {"-_8=", "+/8", "-_9", "Zg=", "Z", " Zg", "Zg\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base64url_decode(bad).has_value());
  }
}

TEST(Hex, LowercaseOnlyUnlessAskedOtherwise) {
  EXPECT_EQ(hex_encode(Bytes{0x00, 0xab, 0xff}), "00abff");
  EXPECT_EQ(*hex_decode("00abff"), Bytes({0x00, 0xab, 0xff}));
  EXPECT_FALSE(hex_decode("00ABFF").has_value());
  EXPECT_EQ(*hex_decode_any_case("00ABff"), Bytes({0x00, 0xab, 0xff}));
  for (const char* bad : {"0", "0g", "0x00", " 00", "00 "}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(hex_decode_any_case(bad).has_value());
  }
}

}  // namespace
}  // namespace velmorant::codec
