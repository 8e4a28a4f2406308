#pragma once
// Semantic versions: "MAJOR.MINOR.PATCH", an optional pre-release ("-rc.1") and optional build
// parts ("+build.5"). Ordered by major, minor and patch, then pre-release (a release is newer
// than any of its pre-releases), then build parts (none before any).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::update {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // dot-separated identifiers, empty for a release
  std::vector<std::string> build;  // dot-separated identifiers, empty when absent
};

// Strict: no leading "v", no white space, numbers without leading zeros (build identifiers
// excepted), identifiers of [0-9A-Za-z-] and never empty.
std::optional<SemVer> parse_semver(std::string_view text);

std::strong_ordering compare(const SemVer& a, const SemVer& b);

}  // namespace velmorant::update
