/*
 * Decides whether a newly chosen password is acceptable, using ICU character properties. The text
 * is walked once to prove its encoding and length, then once per required class, then once more to
 * test each character against the allowed set. The later walks decode without checking, so the
 * first one has to come before them. The confirmation is compared only after the password itself
 * has passed.
 */
#include "commands/password_policy.hpp"

#include <unicode/uchar.h>

#include <cstddef>

#include "commands/utf8_scalar.hpp"
#include "common/bytes.hpp"

namespace velmorant::desktop {

namespace {

bool is_upper(char32_t cp) noexcept { return u_charType(static_cast<UChar32>(cp)) == U_UPPERCASE_LETTER; }

bool is_decimal_digit(char32_t cp) noexcept {
  return u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER;
}

// Letter, mark or decimal digit.
bool is_text(char32_t cp) noexcept {
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
      return true;
    default:
      return false;
  }
}

constexpr char32_t combining_enclosing_keycap = 0x20E3;

bool is_forbidden(char32_t cp) noexcept {
  const auto c = static_cast<UChar32>(cp);
  // These tests catch characters that is_text accepts: U+FE0F is a non-spacing mark but
  // default-ignorable, and U+20E3 is an enclosing mark.
  return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC) || cp == combining_enclosing_keycap;
}

bool is_emoji(char32_t cp) noexcept { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI); }

// True when some scalar value of the (valid) text satisfies pred.
template <class Pred>
bool any_scalar(std::string_view text, Pred pred) noexcept {
  for (std::size_t pos = 0; pos < text.size();) {
    // Dereferenced unchecked, so the text must already have been decoded in full; next_scalar also
    // advances pos.
    if (pred(*next_scalar(text, pos))) return true;
  }
  return false;
}

constexpr std::size_t min_length = 12;
constexpr std::size_t max_length = 128;

}  // namespace

bool valid_new_password(std::string_view password) noexcept {
  // Length first (and validity of the encoding), so an over-long text is refused before any
  // property lookup.
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < password.size(); ++count) {
    // Twelve to 128 counts scalars, not bytes: at the 129th scalar count is already 128 and the
    // text is refused.
    if (!next_scalar(password, pos) || count >= max_length) return false;
  }
  if (count < min_length) return false;
  if (!any_scalar(password, is_upper)) return false;
  if (!any_scalar(password, is_decimal_digit)) return false;
  if (!any_scalar(password, is_ascii_punctuation)) return false;
  for (std::size_t pos = 0; pos < password.size();) {
    const char32_t cp = *next_scalar(password, pos);
    // Punctuation must be skipped first, since is_text would refuse it. A space is neither, so it
    // fails at the next test.
    if (is_ascii_punctuation(cp)) continue;
    if (!is_text(cp)) return false;
    if (is_forbidden(cp)) return false;
    // ASCII digits carry the Emoji property and stay allowed.
    if (cp >= 0x80 && is_emoji(cp)) return false;
  }
  return true;
}

std::expected<void, std::string_view> validate_password_confirmation(std::string_view password,
                                                                     std::string_view confirmation) noexcept {
  if (!valid_new_password(password)) return std::unexpected(password_policy_invalid);
  // Sizes are compared first; the contents of equal-sized texts are then compared in constant
  // time.
  if (password.size() != confirmation.size() ||
      !constant_time_equal(as_bytes(password), as_bytes(confirmation))) {
    return std::unexpected(password_confirmation_mismatch);
  }
  return {};
}

}  // namespace velmorant::desktop
