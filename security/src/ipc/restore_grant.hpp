#pragma once
// The service's grant for a staged restore, and the restore request the wallet signs.
#include <cstdint>
#include <expected>
#include <string>

#include "common/json.hpp"

namespace velmorant::ipc {

inline constexpr std::string_view kRestoreRequestTag = "VELMORANT-WALLET-RESTORE-REQUEST-v1";
inline constexpr std::string_view kRestoreGrantPurpose = "VELMORANT-WALLET-RESTORE-GRANT-v1";

struct RestoreGrant {
  std::string purpose;
  std::string request_hash;
  std::int64_t issued_at_unix_ms = 0;
  std::int64_t expires_at_unix_ms = 0;
  bool mfa_required = false;
  std::string factor;
};

// Strict: exactly the six members (or the six values as an array, in order).
std::expected<RestoreGrant, std::string> read_restore_grant(const json::Value& value);

// Whether the grant's own rules hold against the staged request and the wall clock.
bool restore_grant_acceptable(const RestoreGrant& grant, const std::string& staged_request_hash,
                              std::int64_t staged_expires_at_unix_ms, std::int64_t now_ms);

}  // namespace velmorant::ipc
