/*
 * Checks UTF-8 validation, scalar counting and the trimming, blank test and splitting that rest on
 * Unicode white space. The cases concentrate on boundaries, where a byte-based or ASCII-only
 * approach would give another answer.
 */
#include "common/unicode.hpp"

#include <gtest/gtest.h>

namespace velmorant::unicode {
namespace {

TEST(Unicode, Utf8ValidationRefusesMalformedSequences) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},              // é
      {"\xF0\x9F\x98\x80", true},      // emoji
      {"\xC3", false},                 // truncated
      {"\xC0\xAF", false},             // overlong
      {"\xED\xA0\x80", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"\x80", false},                 // lone continuation
      {std::string("a\0b", 3), true},  // NUL is a scalar value
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
  // Seven bytes make three scalars: one of one byte, one of two and one of four.
  EXPECT_EQ(scalar_count("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
}

TEST(Unicode, WhiteSpaceIsExactlyTheWhiteSpaceProperty) {
  const char32_t spaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000,
                             0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t cp : spaces) EXPECT_TRUE(is_white_space(cp)) << static_cast<std::uint32_t>(cp);
  // 0x08 and 0x0E sit just outside the 0x09 to 0x0D run, and 0x200B follows the last space of its
  // block. The zero-width characters lack the property.
  const char32_t others[] = {0x08, 0x0E, 0x1F, 0x21, 0x180E, 0x200B, 0x2060, 0xFEFF, 0x200C};
  for (char32_t cp : others) EXPECT_FALSE(is_white_space(cp)) << static_cast<std::uint32_t>(cp);
}

TEST(Unicode, TrimSplitAndBlank) {
  EXPECT_EQ(trim_white_space("\xE3\x80\x80 name\xC2\xA0\t"), "name");
  EXPECT_EQ(trim_white_space("a b"), "a b");
  // The literal is split before "a" because a hex escape would otherwise take that letter as
  // another digit.
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");  // ZWSP is not white space
  EXPECT_TRUE(is_blank(" \xE2\x80\xA8\n"));
  EXPECT_FALSE(is_blank(" x "));
  // The separator after "one" is U+2003. Runs of separators, and those at either end, produce no
  // empty words.
  const auto words = split_white_space("  one\xE2\x80\x83two\n\nthree ");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], "one");
  EXPECT_EQ(words[1], "two");
  EXPECT_EQ(words[2], "three");
}

}  // namespace
}  // namespace velmorant::unicode
