/*
 * Decides whether a display name is acceptable by decoding it once and looking up each code point
 * in a sorted range table. The length and UTF-8 checks run before the loop because the decoder
 * does not check bytes itself. The only state carried from one character to the next is whether a
 * mark may follow.
 */
#include "rules/profile_name_validator.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "common/unicode.hpp"

namespace velmorant::profile_name_validator {
namespace {

struct ClassRange {
  char32_t first;
  char32_t last;
  CharClass cls;
};

constexpr CharClass L = CharClass::letter;
constexpr CharClass D = CharClass::digit;
constexpr CharClass M = CharClass::mark;

constexpr ClassRange kRanges[] = {
#include "rules/profile_name_classes.inc"
};

// The binary search in char_class needs ranges that ascend and never overlap, so a badly ordered
// table stops the build.
constexpr bool table_is_sorted() {
  for (std::size_t i = 0; i < std::size(kRanges); ++i) {
    if (kRanges[i].first > kRanges[i].last) return false;
    if (i > 0 && kRanges[i - 1].last >= kRanges[i].first) return false;
  }
  return true;
}
static_assert(std::size(kRanges) == 1083);
static_assert(table_is_sorted());

constexpr std::size_t kMaxScalars = 40;
constexpr char32_t kSpace = 0x20;

// Next code point of text already checked to be valid UTF-8.
char32_t next_code_point(std::string_view text, std::size_t& i) noexcept {
  // The lead byte gives the length and the top bits; each further byte adds six. For C3 A9, len is
  // 2, cp starts at 3 and becomes (3 << 6) | 0x29 = 0xE9.
  const auto b0 = static_cast<unsigned char>(text[i]);
  const std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  i += len;
  return cp;
}

}  // namespace

CharClass char_class(char32_t cp) noexcept {
  // First range whose end is at or above the code point.
  const auto* it = std::lower_bound(std::begin(kRanges), std::end(kRanges), cp,
                                    [](const ClassRange& r, char32_t c) { return r.last < c; });
  // The range found may begin after cp, which then lies in a gap and has no class.
  if (it == std::end(kRanges) || it->first > cp) return CharClass::none;
  return it->cls;
}

bool valid_profile_name(std::string_view name) noexcept {
  // A scalar takes at most 4 bytes in UTF-8, so a name over 160 bytes is refused before it is
  // scanned.
  if (name.empty() || name.size() > kMaxScalars * 4) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  if (!unicode::is_valid_utf8(name) || unicode::scalar_count(name) > kMaxScalars) return false;
  // True while the previous character is a letter or a mark that follows one.
  bool mark_may_follow = false;
  for (std::size_t i = 0; i < name.size();) {
    const char32_t cp = next_code_point(name, i);
    if (cp == kSpace) {
      mark_may_follow = false;
      continue;
    }
    switch (char_class(cp)) {
      case CharClass::letter: mark_may_follow = true; break;
      case CharClass::digit: mark_may_follow = false; break;
      case CharClass::mark:
        // An accepted mark leaves the flag set, so marks can stack on one letter; one after a
        // space or digit fails.
        if (!mark_may_follow) return false;
        break;
      case CharClass::none: return false;
    }
  }
  return true;
}

}  // namespace velmorant::profile_name_validator
