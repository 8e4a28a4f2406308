#pragma once
// The rule a profile display name must satisfy before it is committed to or stored.
#include <cstdint>
#include <string_view>

namespace velmorant::profile_name_validator {

// Classes of the name rule: letters (L*), decimal digits (Nd) and marks (M*) of Unicode 17.0,
// less the default-ignorable code points; every other code point has no class.
enum class CharClass : std::uint8_t { none = 0, letter = 1, digit = 2, mark = 3 };

CharClass char_class(char32_t cp) noexcept;

// A valid name is 1 to 40 Unicode scalar values of valid UTF-8, made of spaces (U+0020),
// letters, digits and marks; it neither starts nor ends with a space, and every mark follows
// a letter or a mark that itself follows a letter.
bool valid_profile_name(std::string_view name) noexcept;

}  // namespace velmorant::profile_name_validator
