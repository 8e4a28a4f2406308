/*
 * Checks that secret text is erased from its source and survives moves, growth and cloning in its
 * holder. Two of the tests keep a raw pointer to a string's buffer and read it after the wipe,
 * since the string's own size would hide leftovers.
 */
#include "common/secret.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "common/wipe.hpp"

namespace velmorant {
namespace {

TEST(Secret, TakeWipesTheWholeSourceBufferEvenForShortStrings) {
  std::string short_password = "hunter2";  // lives inside the string object
  const char* inside = short_password.data();
  Secret s = Secret::take(short_password);
  EXPECT_EQ(s.view(), "hunter2");
  EXPECT_TRUE(short_password.empty());
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(inside[i], '\0');
}

TEST(Secret, MoveLeavesSourceEmptyAndAppendKeepsContents) {
  Secret a = Secret::copy_of(std::string_view("abc"));
  for (int i = 0; i < 100; ++i) a.push_back('x');  // forces reallocation
  EXPECT_EQ(a.size(), 103u);
  Secret b = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(b.view().substr(0, 3), "abc");
  Secret c = b.clone();
  EXPECT_TRUE(c.equals(b));
  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_FALSE(c.equals(b));
}

TEST(Secret, WipeStringZerosCapacity) {
  std::string s(100, 'k');
  // Shrinking keeps the old buffer, so a wipe of only the first 10 bytes would leave 'k' from
  // index 11 onward.
  s.resize(10);
  const char* buf = s.data();
  wipe_string(s);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(buf[i], '\0');
}

}  // namespace
}  // namespace velmorant
