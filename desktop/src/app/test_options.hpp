#pragma once
// Command-line options that only test builds (configured with VELMORANT_TEST_AUTOMATION) read.
// Any other build compiles the reader to find nothing, whatever the arguments say.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant::desktop {

inline constexpr std::string_view test_idle_seconds_option = "--test-idle-seconds=";
inline constexpr std::uint64_t test_idle_seconds_max = 86400;

// Whether this build reads test options at all.
bool test_options_compiled() noexcept;

// "--test-idle-seconds=N": N (decimal digits only, 1 to 86400) replaces the idle limit of the
// timed auto-lock policies. None when the option is absent or the build reads no test options.
// A malformed or out-of-range value, or the option given twice, is an error naming the option.
std::expected<std::optional<std::uint64_t>, std::string> read_test_idle_seconds(int argc, const char* const* argv);

}  // namespace velmorant::desktop
