/*
 * Pins down which new passwords are accepted and which error code a refused password and
 * confirmation pair yields. One table drives both the plain check and the confirmation check, so
 * the two cannot drift apart on the listed inputs. The later tests then separate the two failure
 * codes: a differing confirmation is reported only for a password that passes the policy, and a
 * policy failure takes precedence.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/password_policy.hpp"

namespace velmorant::desktop {
namespace {

struct Case {
  // Printed with a failed expectation; the loop gives no other sign of which row broke.
  const char* what;
  std::string password;
  bool valid;
};

// Here n counts pieces, not bytes: nine copies of a three-byte letter add 27 bytes but 9
// characters. Zero or a negative n gives an empty string.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Length is counted in characters: É, 1, ! and eight é take 20 bytes yet make only 11, so that row
// is refused. Some literals are split after an escape because \x consumes every hex digit that
// follows; joined, "\x89" and "bcdef" would be read as one oversized escape.
const Case cases[] = {
    {"12 characters", "Abcdefghij1!", true},
    {"11 characters", "Abcdefghi1!", false},
    {"128 characters", "A1!" + repeat("a", 125), true},
    {"129 characters", "A1!" + repeat("a", 126), false},
    {"12 two-byte letters count as 12", "\xC3\x89" "1!" + repeat("\xC3\xA9", 9), true},  // É1!ééééééééé
    {"12 three-byte letters count as 12", "\xD0\x96" "1!" + repeat("\xE3\x81\x82", 9), true},
    {"11 non-ASCII characters", "\xC3\x89" "1!" + repeat("\xC3\xA9", 8), false},
    {"no upper-case letter", "abcdefghij1!", false},
    {"no digit", "Abcdefghijk!", false},
    {"no punctuation", "Abcdefghijk1", false},
    {"a space", "Abcdef ghij1!", false},
    {"a leading space", " Abcdefghij1!", false},
    {"every ASCII punctuation character", "Aa1!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", true},
    {"'#' and '*' stay allowed", "Abcdefghij1#*", true},
    {"only non-ASCII punctuation: inverted exclamation", "Abcdefghij1\xC2\xA1", false},
    {"only non-ASCII punctuation: euro sign", "Abcdefghij1\xE2\x82\xAC", false},
    {"only non-ASCII punctuation: typographic quote", "Abcdefghij1\xE2\x80\x9C", false},
    {"non-ASCII punctuation beside ASCII punctuation", "Abcdefghij1!\xC2\xA1", false},
    {"upper-case non-ASCII letter (Lu)", "\xC3\x89" "bcdefghij1!", true},
    {"titlecase letter (Lt) is no upper case", "\xC7\x85" "bcdefghij1!", false},
    {"titlecase letter beside an upper-case one", "A\xC7\x85" "bcdefghi1!", true},
    {"Arabic-Indic digit as the only digit", "Abcdefghij\xD9\xA3!", true},
    {"fullwidth digit as the only digit", "Abcdefghij\xEF\xBC\x93!", true},
    {"a superscript digit (No) is no digit", "Abcdefghij\xC2\xB2!", false},
    {"combining accent", "Abcdefghije\xCC\x81" "1!", true},
    {"variation selector", "Abcdefghij1!\xEF\xB8\x8F", false},
    {"combining grapheme joiner", "Abcdefghij1!\xCD\x8F", false},
    {"zero-width joiner", "Abcdefghij1!\xE2\x80\x8D", false},
    {"soft hyphen", "Abcdefghij1!\xC2\xAD", false},
    {"combining enclosing keycap", "Abcdefghij1!\xE2\x83\xA3", false},
    {"default-ignorable letter (Hangul filler)", "Abcdefghij1!\xE1\x85\x9F", false},
    {"emoji", "Abcdefghij1!\xF0\x9F\x98\x80", false},
    {"pictograph", "Abcdefghij1!\xE2\x9C\x88", false},
    {"regional indicator (Emoji, a symbol)", "Abcdefghij1!\xF0\x9F\x87\xAC", false},
    {"tab", "Abcdefghij1!\t", false},
    {"control character", "Abcdefghij1!\x01", false},
    {"letters of other scripts", "\xCE\xA9\xCE\xB1\xCE\xB2\xD0\xB6\xE4\xB8\xAD\xE6\x96\x87" "1!abcd", true},
    {"invalid UTF-8", "Abcdefghij1!\xFF", false},
    {"empty", "", false},
};

TEST(PasswordPolicy, TableOfEdgeCases) {
  for (const Case& c : cases) {
    EXPECT_EQ(valid_new_password(c.password), c.valid) << c.what;
    // Passing the same string twice rules out a mismatch, so a failure here can only come from the
    // policy.
    auto checked = validate_password_confirmation(c.password, c.password);
    if (c.valid) {
      EXPECT_TRUE(checked) << c.what;
    } else {
      // A fatal assertion, since error() may be read only from a failed result. It also ends the
      // test, leaving later rows unchecked.
      ASSERT_FALSE(checked) << c.what;
      EXPECT_EQ(checked.error(), "PASSWORD_POLICY_INVALID") << c.what;
    }
  }
}

TEST(PasswordPolicy, ConfirmationComparedByteForByte) {
  const std::string composed = "Caf\xC3\xA9-Latte-2024";         // é as one code point
  const std::string decomposed = "Cafe\xCC\x81-Latte-2024";      // e + combining acute
  // Both spellings must pass the policy first, otherwise the pairs below would fail with the
  // policy code instead of the mismatch code.
  ASSERT_TRUE(valid_new_password(composed));
  ASSERT_TRUE(valid_new_password(decomposed));
  // Two confirmations, the empty one and the one with a trailing space, would break the policy
  // themselves, yet a mismatch is expected: the policy applies to the password.
  struct Pair {
    std::string password, confirmation;
    bool ok;
  } pairs[] = {
      {composed, composed, true},
      {composed, decomposed, false},
      {"Abcdefghij1!", "Abcdefghij1! ", false},
      {"Abcdefghij1!", "abcdefghij1!", false},
      {"Abcdefghij1!", "", false},
  };
  for (const auto& p : pairs) {
    auto checked = validate_password_confirmation(p.password, p.confirmation);
    if (p.ok) {
      EXPECT_TRUE(checked);
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), "PASSWORD_CONFIRMATION_MISMATCH");
    }
  }
}

TEST(PasswordPolicy, WeakPasswordWinsOverMismatch) {
  // This input breaks both rules at once, so the code returned shows which check decides.
  auto checked = validate_password_confirmation("weak", "different");
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "PASSWORD_POLICY_INVALID");
}

}  // namespace
}  // namespace velmorant::desktop
