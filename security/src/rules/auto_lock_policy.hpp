#pragma once
// How long an unlocked session may stay idle, and the per-wallet map of stored policies.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace velmorant {

// Declaration order is the policy's index; do not reorder.
enum class AutoLockPolicy : std::uint8_t {
  Never,           // "never": no idle limit
  FifteenMinutes,  // "15m": 900 s, the default
  ThirtyMinutes,   // "30m": 1800 s
  OneHour,         // "1h": 3600 s
};

inline constexpr AutoLockPolicy kDefaultAutoLockPolicy = AutoLockPolicy::FifteenMinutes;

// "never", "15m", "30m" or "1h".
std::string_view auto_lock_policy_name(AutoLockPolicy policy) noexcept;
// The policy of exactly one of the four names (case and blanks matter).
std::optional<AutoLockPolicy> auto_lock_policy_from_name(std::string_view name) noexcept;
// The idle limit in seconds; none for "never".
std::optional<std::uint64_t> auto_lock_idle_limit(AutoLockPolicy policy) noexcept;
// The idle limit as reported to the page: 0 for "never".
std::uint64_t auto_lock_seconds(AutoLockPolicy policy) noexcept;

// JSON form: a string holding the name.
json::Value to_json(AutoLockPolicy policy);
// A read failure is the reader's message.
std::expected<AutoLockPolicy, std::string> auto_lock_policy_from_json(const json::Value& value);

// Stored policy per wallet id. std::string compares bytes as unsigned values, so iteration
// is in ascending byte order of the ids.
using AutoLockMap = std::map<std::string, AutoLockPolicy>;

// Compact JSON object, members in ascending byte order of the wallet ids; empty is {}.
json::Value to_json(const AutoLockMap& map);
std::string write_auto_lock_map(const AutoLockMap& map);
// Reads the object; a wallet id given twice keeps its later value; any value that is not
// one of the four names fails the whole map.
std::expected<AutoLockMap, std::string> auto_lock_map_from_json(const json::Value& value);

}  // namespace velmorant
