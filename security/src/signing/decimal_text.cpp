/*
 * Checks texts byte by byte and never converts them to an integer, so a number of any length can
 * pass without overflow.
 */
#include "signing/decimal_text.hpp"

#include <algorithm>

namespace velmorant::signing {

bool is_positive_decimal(std::string_view text) noexcept {
  if (text.empty() || text.front() < '1' || text.front() > '9') return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_non_negative_decimal(std::string_view text) noexcept {
  return text == "0" || is_positive_decimal(text);
}

bool is_free_of_controls(std::string_view text) noexcept {
  for (const char c : text) {
    // Without the cast, a UTF-8 byte from 0x80 up would be negative where char is signed, and
    // would be refused as less than 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

bool all_free_of_controls(std::initializer_list<std::string_view> texts) noexcept {
  return std::all_of(texts.begin(), texts.end(), [](std::string_view text) { return is_free_of_controls(text); });
}

}  // namespace velmorant::signing
