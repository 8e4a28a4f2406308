/*
 * Reads the test-only command-line options, or compiles to readers that always find nothing.
 * VELMORANT_TEST_OPTIONS picks the branch at compile time, so in the second case the parsing code
 * is not in the binary at all. Both readers scan the whole argument list, pass over arguments they
 * do not know, and keep three results apart: an error text, an empty optional for an absent
 * option, and a checked value.
 */
#include "app/test_options.hpp"

// The unit tests compile this file a second time with VELMORANT_TEST_OPTIONS=0 to show that a
// build without automation ignores the options.
#ifndef VELMORANT_TEST_OPTIONS
#include "build_settings.hpp"
// Reached only when the macro is not already defined, so a definition given to the compiler wins
// over the build setting.
#define VELMORANT_TEST_OPTIONS VELMORANT_TEST_AUTOMATION_BUILD
#endif

namespace velmorant::desktop {

bool test_options_compiled() noexcept { return VELMORANT_TEST_OPTIONS != 0; }

#if VELMORANT_TEST_OPTIONS

namespace {

std::optional<std::uint64_t> parse_seconds(std::string_view text) {
  // The length limit matches the five digits of 86400 and keeps the sum below far from overflow.
  // Leading zeros count towards it: "00060" gives 60, while "000060" is refused.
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
    // A second occurrence fails even when it repeats the same value, so neither the first nor the
    // last one silently wins.
    if (!seconds || found) {
      return std::unexpected(std::string(test_idle_seconds_option) + "N takes one whole number of seconds from 1 to " +
                             std::to_string(test_idle_seconds_max));
    }
    found = seconds;
  }
  return found;
}

namespace {

bool loopback_https_url(std::string_view url) {
  static constexpr std::string_view prefix = "https://127.0.0.1:";
  if (!url.starts_with(prefix)) return false;
  const std::string_view rest = url.substr(prefix.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash > 5) return false;
  // Digits alone before the slash also rule out an '@' there, which would turn the loopback
  // address into user info in front of another host.
  for (std::size_t i = 0; i < slash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return false;
  }
  // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as negative
  // numbers.
  for (const char c : rest) {
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
  }
  return true;
}

}  // namespace

std::expected<std::optional<TestUpdateSettings>, std::string> read_test_update_settings(int argc,
                                                                                         const char* const* argv) {
  struct Slot {
    std::string_view option;
    std::optional<std::string> value;
  };
  // The order is fixed: the checks below and the returned struct use index 0 as endpoint, 1 as CA
  // file and 2 as public key.
  Slot slots[] = {{test_update_endpoint_option, {}}, {test_update_ca_option, {}}, {test_update_pubkey_option, {}}};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    for (Slot& slot : slots) {
      if (!arg.starts_with(slot.option)) continue;
      const std::string_view value = arg.substr(slot.option.size());
      if (value.empty() || slot.value) {
        return std::unexpected(std::string(slot.option) + " takes one non-empty value");
      }
      slot.value = std::string(value);
    }
  }
  // Three optionals are counted so that one or two given options can be told from none, which is
  // not an error.
  const std::size_t given = (slots[0].value ? 1 : 0) + (slots[1].value ? 1 : 0) + (slots[2].value ? 1 : 0);
  if (given == 0) return std::optional<TestUpdateSettings>{};
  if (given != 3) {
    return std::unexpected(std::string("the test updater needs ") + std::string(test_update_endpoint_option) + ", " +
                           std::string(test_update_ca_option) + " and " + std::string(test_update_pubkey_option) +
                           " together");
  }
  if (!loopback_https_url(*slots[0].value)) {
    return std::unexpected(std::string(test_update_endpoint_option) + " takes an https://127.0.0.1:<port>/ URL");
  }
  if (!slots[1].value->starts_with('/')) {
    return std::unexpected(std::string(test_update_ca_option) + " takes an absolute path");
  }
  return TestUpdateSettings{*slots[0].value, *slots[1].value, *slots[2].value};
}

#else

std::expected<std::optional<std::uint64_t>, std::string> read_test_idle_seconds(int, const char* const*) {
  return std::optional<std::uint64_t>{};
}

std::expected<std::optional<TestUpdateSettings>, std::string> read_test_update_settings(int, const char* const*) {
  return std::optional<TestUpdateSettings>{};
}

#endif

}  // namespace velmorant::desktop
