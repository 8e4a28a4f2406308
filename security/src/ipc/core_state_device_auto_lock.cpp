// The only way to the auto-lock policy "never": a device proof after a password re-check,
// a nonce, and a policy the service signs for this session's nonce, server wallet and
// device key.
#include "common/bytes.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "ipc/core_state.hpp"
#include "ipc/proof_tags.hpp"
#include "ipc/signed_members.hpp"
#include "ipc/signed_message.hpp"
#include "signing/ed25519.hpp"
#include "wallet/keys.hpp"

namespace velmorant::ipc {

// Needs an unlocked session with a server wallet bound to it. The nonce is held in the session
// until apply_signed_auto_lock_policy uses it or a session change drops it. A second call
// overwrites it, so a policy signed for the earlier nonce is then refused.
Result<std::string> CoreState::begin_auto_lock_policy_sync() {
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (!server_wallet_id_ || !current_wallet_) return fail(SecurityError::wallet_locked());
  std::array<std::uint8_t, 32> bytes{};
  random_fill(bytes);
  auto_lock_sync_nonce_ = codec::hex_encode(bytes);
  return *auto_lock_sync_nonce_;
}

// The tag, size, expiry and wallet are tested before the password is used, so a malformed or stale
// request is refused without a password check. sign_auth_challenge refuses texts that begin with
// this tag, so it cannot be used to get this proof without the password.
Result<std::string> CoreState::prove_auto_lock_never(std::string_view request, Secret password) {
  const auto refuse = [] { return fail(SecurityError::invalid_signing_request()); };
  if (!request.starts_with(kAutoLockProofTag) || request.size() > kMaxProofRequestBytes) return refuse();
  const auto value = json::parse(request.substr(kAutoLockProofTag.size()));
  if (!value) return refuse();
  const auto now_ms = now_unix_ms(env_.wall_now());
  if (!now_ms) return fail(now_ms.error());
  const auto expires_at = signed_members::int64(*value, "expiresAt");
  // The expiry must lie after now and at most kProofWindowMs ahead. With a clock of 1000, an
  // expiry of 1000 is refused and 1001 is the earliest that passes. The saturating sum keeps the
  // upper bound from overflowing.
  if (!expires_at || *expires_at <= *now_ms || *expires_at > signed_members::saturating_add(*now_ms, kProofWindowMs))
    return refuse();
  const auto wallet_id = signed_members::string(*value, "walletId");
  if (!server_wallet_id_ || !wallet_id || *wallet_id != *server_wallet_id_) return refuse();

  auto fresh = fresh_signing_wallet(std::move(password));
  if (!fresh) return fail(fresh.error());
  // The lock is tested again with a new clock reading, because time has passed during the password
  // check.
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  const auto device_key = signed_members::string(*value, "devicePublicKey");
  if (!fresh->public_info.capabilities.can_authenticate || !device_key ||
      *device_key != fresh->public_info.device_public_key)
    return refuse();
  // The signature covers the whole request, tag included, not just the JSON after it.
  return wallet::sign_challenge(fresh->private_wallet, as_bytes(request));
}

// An expired request, a locked session and a wrong wallet all end in the last, general code; only
// a wrong password and a lockout are told apart.
std::expected<std::string, std::string> CoreState::prove_auto_lock_never_for_ui(std::string_view request,
                                                                                Secret password) {
  auto signature = prove_auto_lock_never(request, std::move(password));
  if (signature) return std::move(*signature);
  if (signature.error().is(SecurityError::Kind::VaultAuthenticationFailed))
    return std::unexpected(std::string("AUTO_LOCK_PASSWORD_INCORRECT"));
  if (signature.error().is(SecurityError::Kind::SecurityHold))
    return std::unexpected(std::string("AUTO_LOCK_SECURITY_HOLD"));
  return std::unexpected(std::string("AUTO_LOCK_NATIVE_VERIFICATION_FAILED"));
}

// A refusal up to the nonce reset leaves the nonce in place, so another payload can still be tried
// with it.
Result<void> CoreState::apply_signed_auto_lock_policy(std::string_view payload_base64,
                                                      std::string_view signature_base64) {
  const auto refuse = [] { return fail(SecurityError::invalid_signing_request()); };
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (!auto_lock_sync_nonce_) return refuse();
  if (payload_base64.size() > kMaxSignedPayloadText || signature_base64.size() > kMaxSignatureText) return refuse();
  const auto payload = codec::base64_decode(payload_base64);
  const auto signature = codec::base64_decode(signature_base64);
  if (!payload || !signature || signature->size() != 64) return refuse();
  const auto key = load_pinned_approval_key(keys_.profile_policy_approval_key);
  if (!key || !ed25519::is_curve_point(*key)) return refuse();
  // The signature is checked over the decoded bytes, and the JSON is parsed only once it holds. A
  // missing or malformed pinned key refuses every policy.
  if (!ed25519::verify_strict(*key, *payload, *signature)) return refuse();
  const auto value = json::parse(as_text(*payload));
  if (!value) return refuse();
  const auto now_ms = now_unix_ms(env_.wall_now());
  if (!now_ms) return fail(now_ms.error());
  const auto issued_at = signed_members::int64(*value, "issuedAt");
  const auto expires_at = signed_members::int64(*value, "expiresAt");
  if (!issued_at || !expires_at) return refuse();
  if (!current_wallet_) return fail(SecurityError::wallet_locked());

  const auto domain = signed_members::string(*value, "domain");
  if (!domain || *domain != kAutoLockPolicyDomain) return refuse();
  const auto nonce = signed_members::string(*value, "nonce");
  if (!nonce || *nonce != *auto_lock_sync_nonce_) return refuse();
  const auto wallet_id = signed_members::string(*value, "walletId");
  if (!server_wallet_id_ || !wallet_id || *wallet_id != *server_wallet_id_) return refuse();
  const auto device_key = signed_members::string(*value, "devicePublicKey");
  if (!device_key || *device_key != current_wallet_->public_info.device_public_key) return refuse();

  std::int64_t lifetime = 0;
  // The lifetime must match exactly, neither shorter nor longer. An issuedAt of -1 with the
  // largest 64-bit expiresAt overflows the subtraction and is refused.
  if (__builtin_sub_overflow(*expires_at, *issued_at, &lifetime) || lifetime != kAutoLockPolicyLifetimeMs)
    return refuse();
  // issuedAt may run ahead of the local clock by up to kIssuedAtSkewMs, but expiresAt gets no such
  // allowance: a clock equal to it is already too late.
  if (*issued_at > signed_members::saturating_add(*now_ms, kIssuedAtSkewMs) || *now_ms >= *expires_at)
    return refuse();
  const auto policy_name = signed_members::string(*value, "policy");
  const auto policy = policy_name ? auto_lock_policy_from_name(*policy_name) : std::nullopt;
  if (!policy) return refuse();
  if (!active_wallet_id_) return fail(SecurityError::wallet_locked());
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());

  // The nonce is spent before the vault write, so even a failed save or an unchanged policy needs
  // a new begin_auto_lock_policy_sync.
  auto_lock_sync_nonce_.reset();
  if (*policy == lock_policy_.auto_lock) return {};
  // The vault is written first; if that fails, the session keeps the policy it had.
  if (auto saved = vault_.set_auto_lock_policy(*active_wallet_id_, *policy); !saved) return fail(saved.error());
  lock_policy_.set_auto_lock_policy(*policy, now());
  return {};
}

}  // namespace velmorant::ipc
