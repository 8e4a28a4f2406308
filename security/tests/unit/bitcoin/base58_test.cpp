#include "bitcoin/base58.hpp"

#include <gtest/gtest.h>

#include "common/codec.hpp"

namespace velmorant::bitcoin::base58 {
namespace {

TEST(Base58, EncodesAndDecodesKnownValues) {
  struct Case {
    const char* hex;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"61", "2g"},
      {"626262", "a3gV"},
      {"636363", "aPEr"},
      {"73696d706c792061206c6f6e6720737472696e67", "2cFupjhnEsSn59qHXstmK2ffpLv2"},
      {"00eb15231dfceb60925886b67d065299925915aeb172c06647", "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L"},
      {"516b6fcd0f", "ABnLTmg"},
      {"bf4f89001e670274dd", "3SEo3LWLoPntC"},
      {"572e4794", "3EFU7m"},
      {"ecac89cad93923c02321", "EJDM8drfXA6uyA"},
      {"10c8511e", "Rt5zm"},
      {"00000000000000000000", "1111111111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Bytes bytes = *codec::hex_decode(c.hex);
    EXPECT_EQ(encode(bytes), c.text);
    auto back = decode(c.text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytes);
  }
}

TEST(Base58, RefusesCharactersOutsideTheAlphabet) {
  for (const char* bad : {"0", "O", "I", "l", "3mJr0", " 2g", "2g ", "2g\n", "+", "\xc3\xa9"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode(bad));
  }
}

TEST(Base58Check, RoundTripsAndRefusesABadChecksum) {
  const Bytes payload = *codec::hex_decode("00f54a5851e9372b87810a8e60cdd2e7cfd80b6e31");
  const std::string text = encode_check(payload);
  EXPECT_EQ(text, "1PMycacnJaSqwwJqjawXBErnLsZ7RkXUAs");
  EXPECT_EQ(*decode_check(text), payload);
  EXPECT_EQ(encode_check_secret(payload).view(), text);
  EXPECT_TRUE(decode_check_secret(text)->equals(payload));
  std::string broken = text;
  broken.back() = broken.back() == 't' ? 'u' : 't';
  EXPECT_FALSE(decode_check(broken));
  EXPECT_FALSE(decode_check(""));
  EXPECT_FALSE(decode_check("1111"));  // four zero bytes: no payload, wrong checksum
}

}  // namespace
}  // namespace velmorant::bitcoin::base58
