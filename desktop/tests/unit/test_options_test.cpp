/*
 * Checks how the test-only command-line options are read: an idle time in seconds and a set of
 * update settings. Two helpers build an argument list and hand it to the parser, whose answer has
 * three forms: an error for a refused option, an empty optional when the option is absent, and a
 * value when it is accepted. All tests but the first skip themselves in a build without
 * automation.
 */
#include "app/test_options.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build_settings.hpp"

namespace velmorant::desktop {
namespace {

// Puts a program name at index 0, as in main's argv, so one option gives a count of 2. The array
// has no closing null pointer, so the count alone bounds it.
std::expected<std::optional<std::uint64_t>, std::string> read(std::vector<const char*> args) {
  args.insert(args.begin(), "velmorant_desktop");
  return read_test_idle_seconds(static_cast<int>(args.size()), args.data());
}

// Runs in both kinds of build, so it also fails if the options are compiled into a build without
// automation.
TEST(TestOptions, CompiledExactlyInAutomationBuilds) {
  EXPECT_EQ(test_options_compiled(), VELMORANT_TEST_AUTOMATION_BUILD != 0);
}

TEST(TestOptions, IdleSecondsInAutomationBuilds) {
  if (!test_options_compiled()) GTEST_SKIP() << "a build without automation reads no test options";
  struct Case {
    std::vector<const char*> args;
    std::optional<std::uint64_t> seconds;
  };
  // 1 and 86400 are the ends of the accepted range, and leading zeros are still decimal, so 007 is
  // 7. The last two are not the option at all, one lacking the equals sign and the other the
  // dashes: they are passed over, not refused.
  for (const Case& c : {Case{{}, std::nullopt}, Case{{"--automation"}, std::nullopt},
                        Case{{"--automation", "--test-idle-seconds=3"}, 3}, Case{{"--test-idle-seconds=1"}, 1},
                        Case{{"--test-idle-seconds=86400"}, 86400}, Case{{"--test-idle-seconds=007"}, 7},
                        Case{{"--test-idle-seconds"}, std::nullopt}, Case{{"test-idle-seconds=3"}, std::nullopt}}) {
    auto result = read(c.args);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, c.seconds);
  }
}

TEST(TestOptions, MalformedIdleSecondsAreRefused) {
  if (!test_options_compiled()) GTEST_SKIP() << "a build without automation reads no test options";
  // 0 and 86401 lie just outside the range. The last number is 2^64 + 3, which would wrap round to
  // an acceptable 3 in 64-bit arithmetic, so overflow has to be noticed while reading.
  for (const char* arg : {"--test-idle-seconds=", "--test-idle-seconds=0", "--test-idle-seconds=86401",
                          "--test-idle-seconds=-3", "--test-idle-seconds=+3", "--test-idle-seconds= 3",
                          "--test-idle-seconds=3s", "--test-idle-seconds=1.5", "--test-idle-seconds=999999",
                          "--test-idle-seconds=18446744073709551619"}) {
    SCOPED_TRACE(arg);
    auto result = read({arg});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "--test-idle-seconds=N takes one whole number of seconds from 1 to 86400");
  }
  // Each is valid alone; given twice, neither wins.
  EXPECT_FALSE(read({"--test-idle-seconds=3", "--test-idle-seconds=4"}).has_value());
}

std::expected<std::optional<TestUpdateSettings>, std::string> read_update(std::vector<const char*> args) {
  args.insert(args.begin(), "velmorant_desktop");
  return read_test_update_settings(static_cast<int>(args.size()), args.data());
}

constexpr const char* endpoint = "--test-update-endpoint=https://127.0.0.1:8443/updates/latest.json";
constexpr const char* ca = "--test-update-ca=/tmp/run/ca.pem";
constexpr const char* pubkey = "--test-update-pubkey=dW50cnVzdGVk";

TEST(TestOptions, UpdateSettingsInAutomationBuilds) {
  if (!test_options_compiled()) GTEST_SKIP() << "a build without automation reads no test options";
  // No error and no settings: the outer result holds a value, the optional inside it is empty.
  auto none = read_update({"--automation"});
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  // Given in another order than endpoint, ca, pubkey, and after an unrelated option; neither
  // matters.
  auto all = read_update({"--automation", pubkey, endpoint, ca});
  ASSERT_TRUE(all.has_value()) << all.error();
  ASSERT_TRUE(all->has_value());
  EXPECT_EQ((*all)->endpoint, "https://127.0.0.1:8443/updates/latest.json");
  EXPECT_EQ((*all)->ca_file, "/tmp/run/ca.pem");
  EXPECT_EQ((*all)->pubkey, "dW50cnVzdGVk");
}

TEST(TestOptions, UpdateSettingsAreLoopbackHttpsAndComplete) {
  if (!test_options_compiled()) GTEST_SKIP() << "a build without automation reads no test options";
  // First incomplete sets, then a repeated option, then bad values. The host must be the loopback
  // address itself: 127.0.0.1.example.com only begins like it, and before an @ it is merely a user
  // name. A URL without a path, one with a space and a relative CA path are refused too.
  const std::vector<std::vector<const char*>> refused = {
      {endpoint},
      {endpoint, ca},
      {ca, pubkey},
      {endpoint, ca, pubkey, endpoint},
      {"--test-update-endpoint=", ca, pubkey},
      {"--test-update-endpoint=http://127.0.0.1:8443/updates/latest.json", ca, pubkey},
      {"--test-update-endpoint=https://updates.example.com/updates/latest.json", ca, pubkey},
      {"--test-update-endpoint=https://127.0.0.1.example.com:8443/latest.json", ca, pubkey},
      {"--test-update-endpoint=https://127.0.0.1@evil.example:8443/latest.json", ca, pubkey},
      {"--test-update-endpoint=https://127.0.0.1:8443", ca, pubkey},
      {"--test-update-endpoint=https://127.0.0.1:8443/a b", ca, pubkey},
      {endpoint, "--test-update-ca=ca.pem", pubkey},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args.size() > 0 ? args[0] : "");
    EXPECT_FALSE(read_update(args).has_value());
  }
}

}  // namespace
}  // namespace velmorant::desktop
