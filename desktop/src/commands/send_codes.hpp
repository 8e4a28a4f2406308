#pragma once
// The failure texts of the approved-Bitcoin signing command, chosen by the core's last
// send-rejection reason (255: none recorded; 0 to 12: the check that refused the send).
#include <array>
#include <cstdint>
#include <string_view>

namespace velmorant::desktop {

// The reason of "none recorded".
inline constexpr std::uint8_t no_send_rejection = 255;

// Indexed by reason + 1, wrapping, so "none" (255) is entry 0.
inline constexpr std::array<std::string_view, 14> send_code_table = {
    "SEND_LOCAL_SIGNING_FAILED",        // none recorded
    "SEND_AUTH_TOKEN_PARSE_FAILED",     // 0
    "SEND_AUTH_PINNED_KEY_MISSING",     // 1
    "SEND_AUTH_SIGNATURE_INVALID",      // 2
    "SEND_AUTH_BINDING_HASH_MISMATCH",  // 3
    "SEND_AUTH_WALLET_MISMATCH",        // 4
    "SEND_AUTH_KIND_MISMATCH",          // 5
    "SEND_AUTH_EXPIRED",                // 6
    "SEND_AUTH_CAPABILITY_INVALID",     // 7
    "SEND_APPROVAL_MISMATCH",           // 8
    "SEND_PSBT_VALIDATION_FAILED",      // 9
    "SEND_LOCAL_SIGNING_FAILED",        // 10
    "SEND_WALLET_LOCKED",               // 11
    "SEND_WATCH_ONLY",                  // 12
};

// The send code of a reason. The core records only 0 to 12 or 255; any other value answers
// the entry of "none" rather than reading past the table.
constexpr std::string_view send_code(std::uint8_t reason) noexcept {
  const auto index = static_cast<std::uint8_t>(reason + 1);
  return index < send_code_table.size() ? send_code_table[index] : send_code_table[0];
}

}  // namespace velmorant::desktop
