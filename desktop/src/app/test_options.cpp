#include "app/test_options.hpp"

// The unit tests compile this file a second time with VELMORANT_TEST_OPTIONS=0 to show that a
// build without automation ignores the options.
#ifndef VELMORANT_TEST_OPTIONS
#include "build_settings.hpp"
#define VELMORANT_TEST_OPTIONS VELMORANT_TEST_AUTOMATION_BUILD
#endif

namespace velmorant::desktop {

bool test_options_compiled() noexcept { return VELMORANT_TEST_OPTIONS != 0; }

#if VELMORANT_TEST_OPTIONS

namespace {

std::optional<std::uint64_t> parse_seconds(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value < 1 || value > test_idle_seconds_max) return std::nullopt;
  return value;
}

}  // namespace

std::expected<std::optional<std::uint64_t>, std::string> read_test_idle_seconds(int argc, const char* const* argv) {
  std::optional<std::uint64_t> found;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (!arg.starts_with(test_idle_seconds_option)) continue;
    const auto seconds = parse_seconds(arg.substr(test_idle_seconds_option.size()));
    if (!seconds || found) {
      return std::unexpected(std::string(test_idle_seconds_option) + "N takes one whole number of seconds from 1 to " +
                             std::to_string(test_idle_seconds_max));
    }
    found = seconds;
  }
  return found;
}

#else

std::expected<std::optional<std::uint64_t>, std::string> read_test_idle_seconds(int, const char* const*) {
  return std::optional<std::uint64_t>{};
}

#endif

}  // namespace velmorant::desktop
