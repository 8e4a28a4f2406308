#pragma once
// Decimal numbers carried as texts (amounts, fee rates, revisions): ASCII digits only, no
// sign, no blank, no point, no leading zero, no upper bound on the number of digits.
#include <initializer_list>
#include <string_view>

namespace velmorant::signing {

// One or more digits, the first of them 1 to 9.
bool is_positive_decimal(std::string_view text) noexcept;
// "0", or a positive decimal.
bool is_non_negative_decimal(std::string_view text) noexcept;

// True when no byte is a control character (U+0000-U+001F or U+007F). The canonical texts
// of the intents are lines of "key=value": a line feed in a value would let two different
// intents render one text, so every text field must be free of them.
bool is_free_of_controls(std::string_view text) noexcept;
// True when every one of the texts is.
bool all_free_of_controls(std::initializer_list<std::string_view> texts) noexcept;

}  // namespace velmorant::signing
