// Member lookups for the service's signed requests and policies.
#include "ipc/signed_members.hpp"

#include <limits>

namespace velmorant::ipc::signed_members {

const json::Value* find(const json::Value& object, std::string_view key) {
  const auto all = json::members_named(object, key);
  return all.empty() ? nullptr : all.back();
}

std::optional<std::string_view> string(const json::Value& object, std::string_view key) {
  const json::Value* value = find(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  // The view points into the parsed value, so the JSON must outlive it.
  return std::string_view(value->get_ref<const std::string&>());
}

std::optional<std::int64_t> int64(const json::Value& object, std::string_view key) {
  const json::Value* value = find(object, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto u = value->get<std::uint64_t>();
    // Tested before the cast, since 9223372036854775808 would otherwise come out negative.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  // A number written as 5.0 is held as a float, fails both tests and gives nullopt.
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Only operands of the same sign can overflow, so the sign of b tells the direction: the maximum
  // plus 1 stays at the maximum.
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace velmorant::ipc::signed_members
