// The test-option reader as a build without automation compiles it: every option is ignored.
#include <gtest/gtest.h>

#include <vector>

#include "app/test_options.hpp"

namespace velmorant::desktop {
namespace {

TEST(TestOptionsWithoutAutomation, AreIgnored) {
  EXPECT_FALSE(test_options_compiled());
  // One value alone, a zero beside --automation, and the option given twice must all give the same
  // answer.
  for (std::vector<const char*> args :
       {std::vector<const char*>{"velmorant_desktop", "--test-idle-seconds=3"},
        std::vector<const char*>{"velmorant_desktop", "--automation", "--test-idle-seconds=0"},
        std::vector<const char*>{"velmorant_desktop", "--test-idle-seconds=3", "--test-idle-seconds=4"}}) {
    // The array has no null at its end, unlike main's argv, so the count passed is its only bound.
    auto result = read_test_idle_seconds(static_cast<int>(args.size()), args.data());
    // Two layers: the outer value means the read gave no error, the empty inner one that no idle
    // time was set.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
  }
  std::vector<const char*> update = {"velmorant_desktop", "--test-update-endpoint=https://127.0.0.1:8443/latest.json",
                                     "--test-update-ca=/tmp/ca.pem", "--test-update-pubkey=dW50cnVzdGVk"};
  auto settings = read_test_update_settings(static_cast<int>(update.size()), update.data());
  // Ignored is not refused: three update options together still give no error and no settings.
  ASSERT_TRUE(settings.has_value());
  EXPECT_FALSE(settings->has_value());
}

}  // namespace
}  // namespace velmorant::desktop
