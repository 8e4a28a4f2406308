#pragma once
// The customer policy of a balance-route send: a JSON text the device key signs unchanged,
// accepted only when it describes what the authorization binding describes, names this
// device's key and expires within the next 15 minutes.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/json.hpp"
#include "error/security_error.hpp"

namespace velmorant::ipc {

inline constexpr std::size_t kMaxCustomerPolicyBytes = 16384;
inline constexpr std::int64_t kMaxCustomerPolicyLifetimeMs = 900000;

// Nothing, or InvalidSigningRequest at the first rule the policy breaks. `now` is the wall
// clock the policy's expiry is judged against.
Result<void> verify_customer_policy_binding(std::string_view policy_text, const json::Value& binding,
                                            const std::array<std::uint8_t, 32>& device_public_key,
                                            std::chrono::system_clock::time_point now);
Result<void> verify_customer_policy_binding(std::string_view policy_text, const json::Value& binding,
                                            const std::array<std::uint8_t, 32>& device_public_key);

}  // namespace velmorant::ipc
