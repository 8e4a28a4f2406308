#pragma once
// UTF-8 validation and decoding, and the Unicode White_Space rules for user texts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::unicode {

bool is_valid_utf8(std::string_view text) noexcept;

// Code points of valid UTF-8 text; nullopt when the text is not valid UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view cps);
void append_utf8(std::string& out, char32_t cp);

// Number of Unicode scalar values (the text must be valid UTF-8).
std::size_t scalar_count(std::string_view text) noexcept;

// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000.
bool is_white_space(char32_t cp) noexcept;

// Trims White_Space characters from both ends (input must be valid UTF-8).
std::string_view trim_white_space(std::string_view text) noexcept;
// True when the text is empty or holds only White_Space characters.
bool is_blank(std::string_view text) noexcept;
// Splits at runs of White_Space characters; no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace velmorant::unicode
