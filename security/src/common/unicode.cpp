/*
 * Converts between UTF-8 and code points and finds white space in UTF-8 text. Decoding goes
 * through decode_one, which returns a character's length in bytes, or 0 for a malformed one.
 * Validation and decode_utf8 give up on that 0, while the white-space scans take it as "not white
 * space" and carry on. Trimming and splitting return views into the caller's text, so that text
 * must outlive them.
 */
#include "common/unicode.hpp"

#include <cstdint>

namespace velmorant::unicode {
namespace {

// Decodes one scalar value at text[i]; returns its length, or 0 when the bytes there are
// not well-formed UTF-8 (overlongs, surrogates and values past U+10FFFF are refused).
std::size_t decode_one(std::string_view text, std::size_t i, char32_t& cp) noexcept {
  const auto b0 = static_cast<std::uint8_t>(text[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  // Smallest value that needs this length. A smaller result is an overlong form: C0 80 decodes to
  // 0, below 0x80, and is refused.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // Has to come before the loop, which would otherwise read past the end of a sequence that is cut
  // off.
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<std::uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

bool is_valid_utf8(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t n = decode_one(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::optional<std::u32string> decode_utf8(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is an upper bound and the loop
  // never reallocates.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t n = decode_one(text, i, cp);
    if (n == 0) return std::nullopt;
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Picks the shortest form for the value: U+00E9 becomes C3 A9. The range is not checked here, so a
// surrogate comes out as three bytes that decode_one refuses.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) append_utf8(out, cp);
  return out;
}

std::size_t scalar_count(std::string_view text) noexcept {
  std::size_t n = 0;
  // In valid text each character has exactly one byte that is not a continuation byte (10xxxxxx),
  // so counting those needs no decoding.
  for (char c : text)
    if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool is_white_space(char32_t cp) noexcept {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

namespace {

// Length of the White_Space character starting at i, or 0.
std::size_t space_at(std::string_view text, std::size_t i) noexcept {
  char32_t cp = 0;
  const std::size_t n = decode_one(text, i, cp);
  return (n != 0 && is_white_space(cp)) ? n : 0;
}

// Length of the White_Space character ending just before end, or 0.
std::size_t space_before(std::string_view text, std::size_t end) noexcept {
  std::size_t start = end;
  // Steps back over continuation bytes to the lead byte, or to the start of the text. The caller
  // passes an end above 0.
  while (start > 0) {
    --start;
    if ((static_cast<std::uint8_t>(text[start]) & 0xC0) != 0x80) break;
  }
  char32_t cp = 0;
  const std::size_t n = decode_one(text, start, cp);
  // The character must end exactly at end. For the bytes 20 80 the walk back reaches the space,
  // but its length 1 is not the distance 2, so the stray byte is not trimmed with it.
  return (n == end - start && is_white_space(cp)) ? n : 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    const std::size_t n = space_at(text, begin);
    if (n == 0) break;
    begin += n;
  }
  // For text that is all white space, begin has already reached end, so this loop does not run and
  // the result is empty.
  while (end > begin) {
    const std::size_t n = space_before(text, end);
    if (n == 0) break;
    end -= n;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) noexcept { return trim_white_space(text).empty(); }

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = space_at(text, i);
    if (n != 0) {
      i += n;
      continue;
    }
    const std::size_t start = i;
    // Extends the piece up to the next white space or the end of the text; the outer loop then
    // skips that white space, so a run of it yields no empty piece.
    while (i < text.size() && (n = space_at(text, i)) == 0) {
      char32_t cp = 0;
      const std::size_t step = decode_one(text, i, cp);
      // A malformed byte counts as one byte of the piece, so the scan still moves forward.
      i += step == 0 ? 1 : step;
    }
    out.push_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace velmorant::unicode
