#pragma once
// The wallet service's signed approval of a profile display name, and the name commitment
// it approves.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "error/security_error.hpp"

namespace velmorant {

// Read from the signed payload bytes; every member required, none other allowed.
struct ProfileNameGrant {
  std::string domain;              // "VELMORANT-PROFILE-NAME-GRANT-v1"
  std::string wallet_id;           // "walletId": the service's id, not examined here
  std::string device_public_key;   // "devicePublicKey"
  std::string proof_hash;          // "proofHash": 64 lowercase hex digits
  std::string name_commitment;     // "nameCommitment": 64 lowercase hex digits
  std::int64_t issued_at = 0;      // "issuedAt": Unix ms, at least 1
  std::int64_t expires_at = 0;     // "expiresAt": issuedAt + 15000
  bool mfa_required = false;       // "mfaRequired"
  std::string factor;              // "none" | "totp" | "backup"
  friend bool operator==(const ProfileNameGrant&, const ProfileNameGrant&) = default;
};

namespace profile_name_store {

inline constexpr std::string_view kGrantDomain = "VELMORANT-PROFILE-NAME-GRANT-v1";
inline constexpr std::int64_t kGrantLifetimeMs = 15000;
inline constexpr std::size_t kMaxPayloadText = 4096;
inline constexpr std::size_t kMaxSignatureText = 128;

// Lowercase hex SHA-256 of "VELMORANT-PROFILE-NAME-v1", the salt and the name, joined by line
// feeds. The name must satisfy the profile-name rule and the salt be 64 lowercase hex
// digits; otherwise InvalidSigningRequest.
Result<std::string> profile_name_commitment(std::string_view name, std::string_view salt);

// Verifies a grant: the base64 payload and signature (strict Ed25519 under the trust key,
// which must be a curve point), then the payload as a strict ProfileNameGrant with its domain,
// digests, lifetime and factor rules. The grant's times are not compared with any clock.
// Every failure is InvalidSigningRequest.
Result<ProfileNameGrant> verify_profile_name_grant(std::string_view payload, std::string_view signature,
                                                   ByteView trust_key);

// The strict reader alone (the message names "struct ProfileNameGrant").
std::expected<ProfileNameGrant, std::string> read_grant(std::string_view json_text);

}  // namespace profile_name_store
}  // namespace velmorant
