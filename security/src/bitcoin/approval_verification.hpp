#pragma once
// Turns a service approval envelope into a trusted payload bound to one PSBT, one service-side
// wallet, one network and a time window.
#include <array>
#include <cstdint>
#include <string_view>

#include "bitcoin/approval.hpp"
#include "error/security_error.hpp"

namespace velmorant::bitcoin {

using ApprovalKey = std::array<std::uint8_t, 32>;

// Checks, in order, stopping at the first failure:
//   payload and signature are canonical base64, the key is an Ed25519 point, the signature
//   has 64 bytes (each: InvalidSigningRequest); then, as InvalidPsbt: the signature verifies
//   (RFC 8032, not strict) over the payload bytes as received; the payload reads; its
//   version is 1; it has not expired (now_unix_seconds < expiresAt); it names wallet_id and
//   one of "mainnet", "signet", "regtest"; the PSBT text is base64 and "psbtSha256" is the
//   SHA-256 of its bytes (hex, either letter case).
Result<ApprovalPayload> verify_approval_envelope_with_key(const ApprovalEnvelope& envelope,
                                                          std::string_view psbt_base64,
                                                          std::string_view wallet_id,
                                                          std::uint64_t now_unix_seconds,
                                                          const ApprovalKey& approval_key);

}  // namespace velmorant::bitcoin
