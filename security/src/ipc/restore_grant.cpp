/*
 * Reads a restore grant from JSON and judges it against the staged request. Reading settles only
 * shape and types and explains a failure in text; the values are judged by a separate call that
 * answers yes or no. A caller therefore has to do both, in that order, before relying on a grant.
 */
#include "ipc/restore_grant.hpp"

#include <limits>

namespace velmorant::ipc {
namespace {

bool as_int64(const json::Value& v, std::int64_t& out) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<std::int64_t>();
    return true;
  }
  // A non-negative number may be held as unsigned, so it is range-checked before the cast:
  // 9223372036854775808 is one too large and is refused.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
    out = static_cast<std::int64_t>(v.get<std::uint64_t>());
    return true;
  }
  return false;
}

}  // namespace

std::expected<RestoreGrant, std::string> read_restore_grant(const json::Value& value) {
  // The order matters: it is the array form's element order, and the indexes used below count on
  // it.
  static const char* const kFields[] = {"purpose", "requestHash", "issuedAtUnixMs", "expiresAtUnixMs",
                                        "mfaRequired", "factor"};
  const json::Value* members[6] = {};
  json::Value object_view;
  if (value.is_array()) {
    if (value.size() != 6) return std::unexpected("invalid length, expected a RestoreGrant of 6 elements");
    for (std::size_t i = 0; i < 6; ++i) members[i] = &value[i];
  } else {
    json::ObjectReader r(value, "RestoreGrant", json::UnknownKeys::Refuse,
                         {kFields, kFields + 6});
    for (std::size_t i = 0; i < 6; ++i) members[i] = r.required(kFields[i]);
    // Has to come before the members are used, since the type checks below dereference every
    // pointer.
    if (auto err = r.finish()) return std::unexpected(*err);
  }
  RestoreGrant grant;
  auto type_error = [&](std::size_t i, const char* expected) {
    return std::unexpected("invalid type for `" + std::string(kFields[i]) + "`: " +
                           json::type_phrase(*members[i]) + ", expected " + expected);
  };
  if (!members[0]->is_string()) return type_error(0, "a string");
  if (!members[1]->is_string()) return type_error(1, "a string");
  if (!as_int64(*members[2], grant.issued_at_unix_ms)) return type_error(2, "i64");
  if (!as_int64(*members[3], grant.expires_at_unix_ms)) return type_error(3, "i64");
  if (!members[4]->is_boolean()) return type_error(4, "a boolean");
  if (!members[5]->is_string()) return type_error(5, "a string");
  grant.purpose = members[0]->get<std::string>();
  grant.request_hash = members[1]->get<std::string>();
  grant.mfa_required = members[4]->get<bool>();
  grant.factor = members[5]->get<std::string>();
  return grant;
}

bool restore_grant_acceptable(const RestoreGrant& g, const std::string& staged_request_hash,
                              std::int64_t staged_expires_at_unix_ms, std::int64_t now_ms) {
  // The factor and the flag have to agree: backup or totp needs mfaRequired true, none needs it
  // false, and any other factor is refused.
  if (g.factor == "backup" || g.factor == "totp") {
    if (!g.mfa_required) return false;
  } else if (g.factor == "none") {
    if (g.mfa_required) return false;
  } else {
    return false;
  }
  if (g.purpose != kRestoreGrantPurpose) return false;
  if (g.request_hash != staged_request_hash) return false;
  if (g.issued_at_unix_ms <= 0) return false;
  std::int64_t latest_issue = 0;
  // Allows the issuer's clock to run 2000 ms ahead: at 10000, an issue time of 12000 passes and
  // 12001 does not. A sum past the 64-bit range is capped at the maximum.
  if (__builtin_add_overflow(now_ms, std::int64_t{2000}, &latest_issue))
    latest_issue = std::numeric_limits<std::int64_t>::max();
  if (g.issued_at_unix_ms > latest_issue) return false;
  if (g.expires_at_unix_ms <= now_ms) return false;
  // A grant may end together with the staged request but not outlive it.
  if (g.expires_at_unix_ms > staged_expires_at_unix_ms) return false;
  std::int64_t lifetime = 0;
  if (__builtin_sub_overflow(g.expires_at_unix_ms, g.issued_at_unix_ms, &lifetime)) return false;
  // Issued at 10000, a grant may expire at 70000 at the latest; 70001 makes the lifetime 60001 and
  // is refused.
  return lifetime >= 1 && lifetime <= 60000;
}

}  // namespace velmorant::ipc
