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
inline constexpr std::string_view test_update_endpoint_option = "--test-update-endpoint=";
inline constexpr std::string_view test_update_ca_option = "--test-update-ca=";
inline constexpr std::string_view test_update_pubkey_option = "--test-update-pubkey=";
inline constexpr std::uint64_t test_idle_seconds_max = 86400;

// Whether this build reads test options at all.
bool test_options_compiled() noexcept;

// "--test-idle-seconds=N": N (decimal digits only, 1 to 86400) replaces the idle limit of the
// timed auto-lock policies. None when the option is absent or the build reads no test options.
// A malformed or out-of-range value, or the option given twice, is an error naming the option.
std::expected<std::optional<std::uint64_t>, std::string> read_test_idle_seconds(int argc, const char* const* argv);

// Where a window test's updater looks instead of the build's update origin: an HTTPS manifest URL
// on the loopback address 127.0.0.1, the PEM file of the test's own certificate authority (which
// replaces the system trust store; verification stays on), and the test's minisign public key.
struct TestUpdateSettings {
  std::string endpoint;
  std::string ca_file;
  std::string pubkey;
};

// "--test-update-endpoint=URL", "--test-update-ca=PATH" and "--test-update-pubkey=KEY", all three
// or none. URL must be "https://127.0.0.1:<port>/..." and PATH absolute; KEY is checked by the
// caller like the build's key. None when absent or when the build reads no test options; an
// option given twice, empty, malformed or without the other two is an error.
std::expected<std::optional<TestUpdateSettings>, std::string> read_test_update_settings(int argc,
                                                                                         const char* const* argv);

}  // namespace velmorant::desktop
