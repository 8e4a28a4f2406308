/*
 * Converts idle-lock policies between the enum and their name, seconds and JSON forms. The JSON
 * writers take their text from auto_lock_policy_name and the readers go back through
 * auto_lock_policy_from_name, so a name changed in one must change in the other. The readers hand
 * back an error message for a wrong type or an unknown name.
 */
#include "rules/auto_lock_policy.hpp"

namespace velmorant {

std::string_view auto_lock_policy_name(AutoLockPolicy policy) noexcept {
  switch (policy) {
    case AutoLockPolicy::Never: return "never";
    case AutoLockPolicy::FifteenMinutes: return "15m";
    case AutoLockPolicy::ThirtyMinutes: return "30m";
    case AutoLockPolicy::OneHour: return "1h";
  }
  // Reached only by a value outside the enum; it is named like the 15-minute default, in step with
  // the 900 seconds in auto_lock_idle_limit.
  return "15m";
}

std::optional<AutoLockPolicy> auto_lock_policy_from_name(std::string_view name) noexcept {
  if (name == "never") return AutoLockPolicy::Never;
  if (name == "15m") return AutoLockPolicy::FifteenMinutes;
  if (name == "30m") return AutoLockPolicy::ThirtyMinutes;
  if (name == "1h") return AutoLockPolicy::OneHour;
  return std::nullopt;
}

std::optional<std::uint64_t> auto_lock_idle_limit(AutoLockPolicy policy) noexcept {
  switch (policy) {
    case AutoLockPolicy::Never: return std::nullopt;
    case AutoLockPolicy::FifteenMinutes: return 900;
    case AutoLockPolicy::ThirtyMinutes: return 1800;
    case AutoLockPolicy::OneHour: return 3600;
  }
  return 900;
}

std::uint64_t auto_lock_seconds(AutoLockPolicy policy) noexcept {
  // Never has no limit and comes out as 0, so a caller must not read 0 as "lock at once".
  return auto_lock_idle_limit(policy).value_or(0);
}

json::Value to_json(AutoLockPolicy policy) { return std::string(auto_lock_policy_name(policy)); }

std::expected<AutoLockPolicy, std::string> auto_lock_policy_from_json(const json::Value& value) {
  if (!value.is_string())
    return std::unexpected("invalid type: " + json::type_phrase(value) +
                           ", expected one of `never`, `15m`, `30m`, `1h`");
  // The string check above must come first, because this line takes the value as a string by
  // reference.
  const auto& text = value.get_ref<const std::string&>();
  if (auto policy = auto_lock_policy_from_name(text)) return *policy;
  return std::unexpected("unknown variant `" + text + "`, expected one of `never`, `15m`, `30m`, `1h`");
}

json::Value to_json(const AutoLockMap& map) {
  json::Value out = json::Value::object();
  for (const auto& [wallet_id, policy] : map) out[wallet_id] = to_json(policy);
  return out;
}

std::string write_auto_lock_map(const AutoLockMap& map) { return json::write(to_json(map)); }

std::expected<AutoLockMap, std::string> auto_lock_map_from_json(const json::Value& value) {
  if (!value.is_object())
    return std::unexpected("invalid type: " + json::type_phrase(value) + ", expected a map");
  AutoLockMap out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto policy = auto_lock_policy_from_json(it.value());
    // The first bad entry ends the read, and its message is passed on without the wallet id.
    if (!policy) return std::unexpected(policy.error());
    out.insert_or_assign(it.key(), *policy);
  }
  return out;
}

}  // namespace velmorant
