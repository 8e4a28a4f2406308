/*
 * Tests the rule for profile names at two levels. The first test passes whole UTF-8 strings to
 * valid_profile_name and expects accept or refuse; the second asks char_class for single code
 * points next to the borders of its ranges. A wrong border may therefore show up in the second
 * test even when no name in the first one uses that character.
 */
#include "rules/profile_name_validator.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/unicode.hpp"

namespace velmorant {
namespace {

using profile_name_validator::CharClass;
using profile_name_validator::char_class;
using profile_name_validator::valid_profile_name;

// Repeats a whole piece, so n counts characters even where one takes several bytes.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

struct NameCase {
  std::string name;
  bool valid;
  const char* why;
};

TEST(ProfileNameRule, Table) {
  // The length limit counts code points, not bytes: 40 letters of four bytes each, 160 bytes in
  // all, pass, and 41 fail. Some literals are split, as in "\xCC\x81" "a", because a hex escape
  // would otherwise swallow the following a or b as another digit. The NUL case gives its length
  // 3, since a plain C string would end at the NUL and leave the valid name "a".
  const NameCase cases[] = {
      {"Alice", true, "letters"},
      {"Alice Smith", true, "one space inside"},
      {"Alice  Smith", true, "two spaces inside"},
      {"2024", true, "digits only"},
      {"R2D2", true, "letters and digits"},
      {repeat("a", 40), true, "40 letters"},
      {repeat("a", 41), false, "41 letters"},
      {repeat("\xF0\x9D\x90\x80", 40), true, "40 letters outside the BMP (U+1D400)"},
      {repeat("\xF0\x9D\x90\x80", 41), false, "41 letters outside the BMP"},
      {repeat("\xC3\xA9", 40), true, "40 two-byte letters"},
      {"Jos\xC3\xA9", true, "precomposed accent"},
      {"Jose\xCC\x81", true, "base letter and U+0301"},
      {"e\xCC\x81\xCC\xA3", true, "two marks after a letter"},
      {"\xCC\x81" "a", false, "starts with U+0301"},
      {"a \xCC\x81", false, "U+0301 after a space"},
      {"1\xCC\x81", false, "U+0301 after a digit"},
      {"\xE0\xA4\x95\xE0\xA4\xBE", true, "Devanagari letter and spacing mark"},
      {"", false, "empty"},
      {" Alice", false, "leading space"},
      {"Alice ", false, "trailing space"},
      {" ", false, "a single space"},
      {"Mary-Jane", false, "hyphen"},
      {"O'Brien", false, "apostrophe"},
      {"Alice\tSmith", false, "tab"},
      {"Alice\xC2\xA0Smith", false, "no-break space"},
      {"Alice\xE3\x80\x80Smith", false, "ideographic space"},
      {"\xE2\x85\xA0", false, "Roman numeral one (Nl)"},
      {"\xC2\xB2", false, "superscript two (No)"},
      {"a\xF0\x9F\x98\x80", false, "emoji"},
      {"a$", false, "symbol"},
      {"a\x01", false, "control"},
      {"a\xCD\x8F", false, "combining grapheme joiner (default ignorable mark)"},
      {"a\xEF\xB8\x8F", false, "variation selector 16"},
      {"a\xF3\xA0\x84\x80", false, "variation selector 17"},
      {"\xE3\x85\xA4", false, "Hangul filler U+3164 (default ignorable letter)"},
      {"a\xE1\x85\x9F", false, "Hangul choseong filler U+115F"},
      {"\xEF\xBE\xA0", false, "halfwidth Hangul filler U+FFA0"},
      {"a\xE1\xA0\x8B", false, "Mongolian free variation selector"},
      {"a\xE2\x80\x8D" "b", false, "zero width joiner (Cf)"},
      {"\xE4\xB8\xAD\xE6\x96\x87", true, "CJK ideographs"},
      {"\xD9\xA3", true, "Arabic-Indic digit three"},
      {"\xC3", false, "truncated UTF-8"},
      {"\xED\xA0\x80", false, "encoded surrogate"},
      {std::string("a\0b", 3), false, "NUL"},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_profile_name(c.name), c.valid) << c.why;
}

// Pairs the last code point inside a range with the first one outside, such as 0x39 and 0x40
// around digits and letters, or 0x33479 and 0x3347A. 0x034F is a one-point hole between two marks.
// The space has class none although names may contain it, so the name rule has to admit it apart
// from the classes.
TEST(ProfileNameRule, ClassesAtTableEdges) {
  struct ClassCase {
    char32_t cp;
    CharClass cls;
  };
  const ClassCase cases[] = {
      {0x2F, CharClass::none},      {0x30, CharClass::digit},     {0x39, CharClass::digit},
      {0x40, CharClass::none},      {0x41, CharClass::letter},    {0x5A, CharClass::letter},
      {0x20, CharClass::none},      {0x0301, CharClass::mark},    {0x034F, CharClass::none},
      {0x034E, CharClass::mark},    {0x0350, CharClass::mark},    {0x1160, CharClass::none},
      {0x1161, CharClass::letter},  {0x3164, CharClass::none},    {0xFE0F, CharClass::none},
      {0x31350, CharClass::letter}, {0x33479, CharClass::letter}, {0x3347A, CharClass::none},
      {0x10FFFF, CharClass::none},  {0x16A0, CharClass::letter},  {0x16EE, CharClass::none},
  };
  // The cast makes a failure print the code point as a hex number.
  for (const auto& c : cases) EXPECT_EQ(char_class(c.cp), c.cls) << std::hex << static_cast<std::uint32_t>(c.cp);
}

}  // namespace
}  // namespace velmorant
