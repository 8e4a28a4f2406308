/*
 * Authenticates a service approval before its contents are used. Both base64 texts are decoded,
 * and the signature is checked over the raw payload bytes before they are parsed, so JSON that
 * fails the signature is not read at all. The parsed fields are then compared with the caller's
 * wallet id, clock and PSBT, and the payload is handed back unchanged. No state is kept, and the
 * first failed check decides the error.
 */
#include "bitcoin/approval_verification.hpp"

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::bitcoin {
namespace {

// Folds only A to Z, so the result does not depend on the locale; all other bytes must match
// exactly.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Decodes both texts, checks the signature over the payload bytes and reads the payload.
Result<ApprovalPayload> decode_approval(const ApprovalEnvelope& envelope, const ApprovalKey& key) {
  const auto payload = codec::base64_decode(envelope.payload_base64);
  if (!payload) return fail(SecurityError::invalid_signing_request());
  const auto signature = codec::base64_decode(envelope.signature_base64);
  if (!signature) return fail(SecurityError::invalid_signing_request());
  if (!ed25519::is_curve_point(key)) return fail(SecurityError::invalid_signing_request());
  if (signature->size() != 64) return fail(SecurityError::invalid_signing_request());
  if (!ed25519::verify_standard(key, *payload, *signature))
    return fail(SecurityError::invalid_psbt("approval signature is invalid"));
  // The reader's own error is replaced by a fixed InvalidPsbt reason, so its detail does not reach
  // the caller.
  auto read = read_approval_payload(*payload);
  if (!read) return fail(SecurityError::invalid_psbt("approval payload is invalid"));
  return read;
}

}  // namespace

Result<ApprovalPayload> verify_approval_envelope_with_key(const ApprovalEnvelope& envelope,
                                                          std::string_view psbt_base64,
                                                          std::string_view wallet_id,
                                                          std::uint64_t now_unix_seconds,
                                                          const ApprovalKey& approval_key) {
  auto payload = decode_approval(envelope, approval_key);
  if (!payload) return payload;
  if (payload->approval_version != 1)
    return fail(SecurityError::invalid_psbt("approval version is invalid"));
  // The bound is exclusive: with expires_at 1000 the approval passes at 999 and is refused at
  // 1000.
  if (payload->expires_at <= now_unix_seconds)
    return fail(SecurityError::invalid_psbt("approval is expired"));
  if (payload->wallet_id != wallet_id)
    return fail(SecurityError::invalid_psbt("approval wallet does not match"));
  if (payload->network != "signet" && payload->network != "regtest" && payload->network != "mainnet")
    return fail(SecurityError::invalid_psbt("approval network is invalid"));
  const auto psbt = codec::base64_decode(psbt_base64);
  if (!psbt) return fail(SecurityError::invalid_psbt("PSBT is not base64"));
  // The hash covers the decoded PSBT bytes, not the base64 text, so the approval is bound to the
  // PSBT itself.
  const std::string digest = codec::hex_encode(hash::sha256(*psbt));
  if (!equal_ignoring_ascii_case(payload->psbt_sha256, digest))
    return fail(SecurityError::invalid_psbt("approval PSBT hash does not match"));
  return payload;
}

}  // namespace velmorant::bitcoin
