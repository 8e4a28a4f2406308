#pragma once
// The rules every newly chosen password must meet (a new wallet's vault password, a restored
// wallet's vault password, a portable backup's password), checked before the security core is
// touched:
//   - 12 to 128 Unicode scalar values;
//   - at least one upper-case letter (general category Lu, any script), one decimal digit (Nd,
//     any script) and one ASCII punctuation character;
//   - every character either ASCII punctuation or a letter, mark or decimal digit (L, M, Nd)
//     that is not Default_Ignorable_Code_Point, not Extended_Pictographic, not U+20E3 and,
//     outside ASCII, not Emoji.
// The confirmation must then equal the password byte for byte (no trimming, folding or
// normalisation).
#include <expected>
#include <string_view>

namespace velmorant::desktop {

inline constexpr std::string_view password_policy_invalid = "PASSWORD_POLICY_INVALID";
inline constexpr std::string_view password_confirmation_mismatch = "PASSWORD_CONFIRMATION_MISMATCH";

// The 32 printable ASCII characters that are neither letters, digits nor the space.
constexpr bool is_ascii_punctuation(char32_t cp) noexcept {
  return (cp >= 0x21 && cp <= 0x2F) || (cp >= 0x3A && cp <= 0x40) || (cp >= 0x5B && cp <= 0x60) ||
         (cp >= 0x7B && cp <= 0x7E);
}

// The rule set alone. Text that is not valid UTF-8 never passes.
bool valid_new_password(std::string_view password) noexcept;

// The rule set, then the confirmation. Reads both texts in place, copies nothing and wipes
// nothing (the caller owns both). The failure is one of the two codes above; a password that
// breaks the rules is reported as such even when the confirmation differs too.
std::expected<void, std::string_view> validate_password_confirmation(std::string_view password,
                                                                     std::string_view confirmation) noexcept;

}  // namespace velmorant::desktop
