#pragma once
// Member lookups for the service's signed requests and policies. Members are found by exact
// key; a member given twice counts with its later value, as in the canonical text.
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/json.hpp"

namespace velmorant::ipc::signed_members {

// The member's value (the later one when repeated), or nullptr; nullptr for a non-object.
const json::Value* find(const json::Value& object, std::string_view key);

// The member when it is a JSON string.
std::optional<std::string_view> string(const json::Value& object, std::string_view key);

// The member when it is a JSON integer within the signed 64-bit range (fractions refused).
std::optional<std::int64_t> int64(const json::Value& object, std::string_view key);

// a + b, stopping at the largest or smallest signed 64-bit value.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) noexcept;

}  // namespace velmorant::ipc::signed_members
