/*
 * Checks hex text by plain character ranges, independent of locale; a wrong length fails before
 * any character is looked at.
 */
#include "vault/hex_text.hpp"

#include <algorithm>

namespace velmorant::vault {

bool is_hex_digit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_hex_text(std::string_view text, std::size_t length) noexcept {
  return text.size() == length && std::all_of(text.begin(), text.end(), is_hex_digit);
}

}  // namespace velmorant::vault
