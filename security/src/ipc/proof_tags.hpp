#pragma once
// Tag lines of the device's two proof flows, which the generic challenge signer refuses to
// begin a text with, and the domain of a service-signed auto-lock policy.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmorant::ipc {

inline constexpr std::string_view kAutoLockProofTag = "VELMORANT-AUTO-LOCK-PROOF-v1\n";        // 29 bytes
inline constexpr std::string_view kProfileNameProofTag = "VELMORANT-PROFILE-NAME-PROOF-v1\n";  // 32 bytes
inline constexpr std::string_view kAutoLockPolicyDomain = "VELMORANT-AUTO-LOCK-POLICY-v1";

inline constexpr std::size_t kMaxChallengeBytes = 4096;
inline constexpr std::size_t kMaxProofRequestBytes = 2048;
inline constexpr std::size_t kMaxSignedPayloadText = 4096;
inline constexpr std::size_t kMaxSignatureText = 128;
// A proof request may expire at most this long after now.
inline constexpr std::int64_t kProofWindowMs = 125000;
// A signed auto-lock policy lives exactly this long.
inline constexpr std::int64_t kAutoLockPolicyLifetimeMs = 30000;
// How far ahead of our clock a service may date what it signs.
inline constexpr std::int64_t kIssuedAtSkewMs = 2000;

}  // namespace velmorant::ipc
