// The profile display name: a device proof for the service's signed request, the grant
// that answers it, and the name to show.
#include <algorithm>

#include "common/bytes.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/json.hpp"
#include "ipc/core_state.hpp"
#include "ipc/proof_tags.hpp"
#include "ipc/signed_members.hpp"
#include "ipc/signed_message.hpp"
#include "signing/ed25519.hpp"
#include "vault/profile_name_grant.hpp"
#include "wallet/keys.hpp"

namespace velmorant::ipc {
namespace {

// Two kinds keep a text of their own and the rest share one, so a locked session and an expired
// request look the same to the caller. The returned views point at string literals and therefore
// stay valid.
std::string_view profile_failure_text(const SecurityError& error) {
  if (error.is(SecurityError::Kind::VaultAuthenticationFailed)) return "PROFILE_PASSWORD_INCORRECT";
  if (error.is(SecurityError::Kind::SecurityHold)) return "PROFILE_SECURITY_HOLD";
  return "PROFILE_AUTHORIZATION_REJECTED";
}

}  // namespace

// Checks the service's signed request, re-checks the password, then signs that request joined to a
// fresh nonce. The hash of the signed text and the name commitment stay in pending_profile_name_,
// where apply_profile_name later compares them with the grant.
std::expected<ProfileNameProof, std::string> CoreState::prove_profile_name(std::uint64_t expected_generation,
                                                                           std::string_view proof,
                                                                           std::string_view challenge_signature,
                                                                           std::string_view name,
                                                                           std::string_view salt,
                                                                           Secret password) {
  const auto key = load_pinned_approval_key(keys_.profile_policy_approval_key);
  if (!key) return std::unexpected(std::string("PROFILE_AUTHORIZATION_REJECTED"));

  // Every failure below is answered by its kind; the password is wiped when it goes out of
  // scope or inside the re-check that consumes it.
  const auto attempt = [&]() -> Result<ProfileNameProof> {
    const auto refuse = [] { return fail(SecurityError::invalid_signing_request()); };
    // This comes before the reset below, so a call carrying an outdated generation cannot discard
    // a proof that is still pending.
    if (expected_generation != generation) return refuse();
    // At most one proof is pending. Starting a new attempt drops the earlier one, even if the new
    // attempt then fails.
    pending_profile_name_.reset();
    if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
    // The sizes are bounded before any decoding, hashing or parsing of the caller's text.
    if (proof.size() > kMaxProofRequestBytes || challenge_signature.size() > kMaxSignatureText) return refuse();
    const auto signature = codec::base64_decode(challenge_signature);
    if (!signature || signature->size() != 64) return refuse();
    // The signature covers the whole request text, tag included, and the JSON is parsed only after
    // it has verified.
    if (!ed25519::is_curve_point(*key) || !ed25519::verify_strict(*key, as_bytes(proof), *signature))
      return refuse();
    // Besides tying the signature to this purpose, the prefix test protects the substr below,
    // which would throw if the text were shorter than the tag.
    if (!proof.starts_with(kProfileNameProofTag)) return refuse();
    const auto value = json::parse(proof.substr(kProfileNameProofTag.size()));
    if (!value || !value->is_object()) return refuse();
    // The commitment is recomputed from the name and salt given here and compared below with the
    // signed one, so a request signed for a different name is refused.
    const auto commitment = profile_name_store::profile_name_commitment(name, salt);
    if (!commitment) return fail(commitment.error());
    const auto now_ms = now_unix_ms(env_.wall_now());
    if (!now_ms) return fail(now_ms.error());
    const auto expires_at = signed_members::int64(*value, "expiresAt");
    // The expiry must lie strictly in the future and no more than kProofWindowMs ahead; an expiry
    // equal to the current time is already refused.
    if (!expires_at || *expires_at <= *now_ms ||
        *expires_at > signed_members::saturating_add(*now_ms, kProofWindowMs))
      return refuse();
    const auto wallet_id = signed_members::string(*value, "walletId");
    if (!server_wallet_id_ || !wallet_id || *wallet_id != *server_wallet_id_) return refuse();
    const auto name_commitment = signed_members::string(*value, "nameCommitment");
    if (!name_commitment || *name_commitment != *commitment) return refuse();

    // The password step comes after the checks on the request's signature, expiry, wallet and
    // name, so a request that fails one of those ends before the password is used.
    auto fresh = fresh_signing_wallet(std::move(password));
    if (!fresh) return fail(fresh.error());
    // The clock is read anew, so a session that ran out during the password step is refused here.
    if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
    const PublicWalletInfo& info = fresh->public_info;
    const auto device_key = signed_members::string(*value, "devicePublicKey");
    // The freshly decrypted wallet, the active id, the wallet held by the session and the device
    // key in the signed request must all name the same wallet. A missing optional counts as a
    // mismatch.
    if (info.wallet_kind != WalletKind::full || !info.capabilities.can_authenticate || !active_wallet_id_ ||
        *active_wallet_id_ != info.wallet_id || !device_key || *device_key != info.device_public_key ||
        !current_wallet_ || current_wallet_->public_info.device_public_key != info.device_public_key)
      return refuse();

    // The password step took time, so the remaining life is measured from a second reading. With
    // expiresAt at 1,000,000 and the clock now at 970,000, the proof has 30,000 ms left, subject
    // to the cap below.
    const auto later_ms = now_unix_ms(env_.wall_now());
    if (!later_ms) return fail(later_ms.error());
    std::int64_t remaining_ms = 0;
    if (__builtin_sub_overflow(*expires_at, *later_ms, &remaining_ms) || remaining_ms <= 0) return refuse();
    // A wall clock stepped back in between must not stretch the proof past its window.
    remaining_ms = std::min(remaining_ms, kProofWindowMs);

    std::array<std::uint8_t, 32> nonce_bytes{};
    random_fill(nonce_bytes);
    std::string native_nonce = codec::hex_encode(nonce_bytes);
    std::string challenge;
    // Room for the request, one newline and the 64 hex digits that 32 nonce bytes become.
    challenge.reserve(proof.size() + 1 + native_nonce.size());
    challenge.append(proof).append(1, '\n').append(native_nonce);
    std::string signed_challenge = wallet::sign_challenge(fresh->private_wallet, as_bytes(challenge));
    // The hash covers the nonce too, so a grant for an earlier proof of the same request does not
    // match. The deadline is kept on now() rather than the wall clock, and a later step of the
    // wall clock does not move it.
    pending_profile_name_ = PendingProfileName{codec::hex_encode(hash::sha256(as_bytes(challenge))), *commitment,
                                               now() + std::chrono::milliseconds(remaining_ms)};
    return ProfileNameProof{std::move(native_nonce), std::move(signed_challenge)};
  };

  auto result = attempt();
  // The text is built in place: moving a temporary string into std::unexpected and on into the
  // result made GCC 12 at -O3 report an out-of-bounds copy inside std::string's move.
  if (!result) return std::expected<ProfileNameProof, std::string>(std::unexpect, profile_failure_text(result.error()));
  return std::move(*result);
}

// Finishes what prove_profile_name began. Refusals before the proof is taken leave it pending and
// the call can be repeated; after that a new proof is needed.
Result<std::string> CoreState::apply_profile_name(std::string_view name, std::string_view salt,
                                                  std::string_view payload_base64,
                                                  std::string_view signature_base64) {
  const auto refuse = [] { return fail(SecurityError::invalid_signing_request()); };
  const auto key = load_pinned_approval_key(keys_.profile_policy_approval_key);
  if (!key) return refuse();
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (lockout_active()) return fail(SecurityError::security_hold());
  if (!pending_profile_name_) return refuse();
  // From here on the proof is used up, whatever happens.
  const PendingProfileName pending = std::move(*pending_profile_name_);
  pending_profile_name_.reset();
  // The deadline itself already counts as expired.
  if (now() >= pending.expires_at) return refuse();

  // The grant's fields are read only after this check against the pinned key has succeeded.
  const auto grant = profile_name_store::verify_profile_name_grant(payload_base64, signature_base64, *key);
  if (!grant) return fail(grant.error());
  const auto now_ms = now_unix_ms(env_.wall_now());
  if (!now_ms) return refuse();
  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  const PublicWalletInfo& info = current_wallet_->public_info;
  if (info.wallet_kind != WalletKind::full) return refuse();
  if (!active_wallet_id_ || *active_wallet_id_ != info.wallet_id) return refuse();
  // The grant must name both the server wallet of this session and the device key of the unlocked
  // wallet.
  if (!server_wallet_id_ || *server_wallet_id_ != grant->wallet_id) return refuse();
  if (info.device_public_key != grant->device_public_key) return refuse();
  // An issue time slightly ahead of the local clock is tolerated up to kIssuedAtSkewMs, while the
  // expiry gets no such allowance.
  if (grant->issued_at > signed_members::saturating_add(*now_ms, kIssuedAtSkewMs) || grant->expires_at <= *now_ms)
    return refuse();
  // Ties the grant to the one proof made here: the same signed text with its nonce, and the same
  // name.
  if (grant->proof_hash != pending.proof_hash || grant->name_commitment != pending.name_commitment)
    return refuse();
  // The pending record holds a commitment and not the name, so the name and salt passed to this
  // call have to be checked against the grant before they are stored.
  const auto commitment = profile_name_store::profile_name_commitment(name, salt);
  if (!commitment) return fail(commitment.error());
  if (*commitment != grant->name_commitment) return refuse();

  // The signed payload goes to the vault together with the name and the pinned key.
  if (auto stored = vault_.write_display_name(info, *key, name, salt, payload_base64, signature_base64); !stored)
    return fail(stored.error());
  return std::string(name);
}

Result<std::string> CoreState::profile_display_name() {
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  const auto key = load_pinned_approval_key(keys_.profile_policy_approval_key);
  if (!key) return fail(SecurityError::invalid_signing_request());
  auto stored = vault_.read_display_name(current_wallet_->public_info, *key);
  if (!stored) return fail(stored.error());
  // There are three outcomes: a read error was returned above, a stored name wins, and the
  // wallet's own name serves when none is stored. An error is therefore not hidden behind the
  // fallback.
  if (*stored) return std::move(**stored);
  return current_wallet_->public_info.wallet_name;
}

}  // namespace velmorant::ipc
