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

}  // namespace velmorant::signing
