#pragma once
// Hex digits in either case, as the stores accept them in wallet ids and revisions.
#include <cstddef>
#include <string_view>

namespace velmorant::vault {

// 0-9, a-f or A-F.
bool is_hex_digit(char c) noexcept;
// Exactly `length` characters, each a hex digit.
bool is_hex_text(std::string_view text, std::size_t length) noexcept;

}  // namespace velmorant::vault
