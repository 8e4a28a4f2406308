/*
 * Checks that a signed approval is genuine and well formed, and computes the salted digest that
 * ties an approval to one display name. Verification goes through text sizes, base64 and the
 * signature before the JSON is read, so no field is interpreted until the signature over the
 * decoded bytes has held. Nothing here compares a grant with a wallet or a name: the caller
 * matches the device key and recomputes the commitment.
 */
#include "vault/profile_name_grant.hpp"

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/json.hpp"
#include "rules/profile_name_validator.hpp"
#include "signing/ed25519.hpp"
#include "vault/strict_record.hpp"

namespace velmorant::profile_name_store {
namespace {

// Hashed first, so a changed tag changes the commitment and grants already signed no longer match
// their names.
constexpr std::string_view kCommitmentTag = "VELMORANT-PROFILE-NAME-v1";

// Uppercase digits are refused, which gives a digest one spelling and lets digests be compared as
// plain text.
bool is_lower_hex64(std::string_view text) noexcept {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::unexpected<SecurityError> refuse() { return fail(SecurityError::invalid_signing_request()); }

}  // namespace

Result<std::string> profile_name_commitment(std::string_view name, std::string_view salt) {
  if (!profile_name_validator::valid_profile_name(name) || !is_lower_hex64(salt)) return refuse();
  hash::Sha256 h;
  // The salt has a fixed length and the name comes last, so two different pairs cannot run
  // together into the same hashed bytes.
  h.update(as_bytes(kCommitmentTag)).update(as_bytes("\n")).update(as_bytes(salt));
  h.update(as_bytes("\n")).update(as_bytes(name));
  return codec::hex_encode(h.finish());
}

std::expected<ProfileNameGrant, std::string> read_grant(std::string_view json_text) {
  auto parsed = json::parse(json_text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  strict_record::Reader r(*parsed, "struct ProfileNameGrant",
                          {{"domain"}, {"walletId"}, {"devicePublicKey"}, {"proofHash"}, {"nameCommitment"},
                           {"issuedAt"}, {"expiresAt"}, {"mfaRequired"}, {"factor"}});
  ProfileNameGrant g;
  // The order must follow the first five members of the reader's list above, because the loop
  // pairs them by index.
  std::string* const texts[] = {&g.domain, &g.wallet_id, &g.device_public_key, &g.proof_hash,
                                &g.name_commitment};
  for (std::size_t i = 0; i < 5; ++i)
    if (const std::string* t = r.string(i)) *texts[i] = *t;
  if (auto v = r.i64(5)) g.issued_at = *v;
  if (auto v = r.i64(6)) g.expires_at = *v;
  if (auto v = r.boolean(7)) g.mfa_required = *v;
  if (const std::string* t = r.string(8)) g.factor = *t;
  if (!r.ok()) return std::unexpected(*r.error());
  return g;
}

Result<ProfileNameGrant> verify_profile_name_grant(std::string_view payload, std::string_view signature,
                                                   ByteView trust_key) {
  if (payload.size() > kMaxPayloadText || signature.size() > kMaxSignatureText) return refuse();
  const auto payload_bytes = codec::base64_decode(payload);
  if (!payload_bytes) return refuse();
  const auto signature_bytes = codec::base64_decode(signature);
  if (!signature_bytes || signature_bytes->size() != 64) return refuse();
  if (!ed25519::is_curve_point(trust_key)) return refuse();
  if (!ed25519::verify_strict(trust_key, *payload_bytes, *signature_bytes)) return refuse();

  auto grant = read_grant(as_text(*payload_bytes));
  if (!grant) return refuse();
  if (grant->domain != kGrantDomain) return refuse();
  if (!is_lower_hex64(grant->name_commitment) || !is_lower_hex64(grant->proof_hash)) return refuse();
  if (grant->issued_at < 1) return refuse();
  std::int64_t lifetime = 0;
  // Issued at 1000, a grant must expire at exactly 16000; 16001 is refused. The builtin reports a
  // hugely negative expiry as overflow instead of computing an undefined difference.
  if (__builtin_sub_overflow(grant->expires_at, grant->issued_at, &lifetime) || lifetime != kGrantLifetimeMs)
    return refuse();
  // The two members must agree: "none" with mfaRequired true is refused, and so is "totp" with it
  // false.
  if (grant->mfa_required ? (grant->factor != "totp" && grant->factor != "backup") : grant->factor != "none")
    return refuse();
  return std::move(*grant);
}

}  // namespace velmorant::profile_name_store
