// The test-option reader as a build without automation compiles it: every option is ignored.
#include <gtest/gtest.h>

#include <vector>

#include "app/test_options.hpp"

namespace velmorant::desktop {
namespace {

TEST(TestOptionsWithoutAutomation, AreIgnored) {
  EXPECT_FALSE(test_options_compiled());
  for (std::vector<const char*> args :
       {std::vector<const char*>{"velmorant_desktop", "--test-idle-seconds=3"},
        std::vector<const char*>{"velmorant_desktop", "--automation", "--test-idle-seconds=0"},
        std::vector<const char*>{"velmorant_desktop", "--test-idle-seconds=3", "--test-idle-seconds=4"}}) {
    auto result = read_test_idle_seconds(static_cast<int>(args.size()), args.data());
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
  }
}

}  // namespace
}  // namespace velmorant::desktop
