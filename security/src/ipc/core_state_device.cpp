// Device challenges and the recovery-device enrollment.
#include "common/bytes.hpp"
#include "common/json.hpp"
#include "ipc/core_state.hpp"
#include "ipc/proof_tags.hpp"
#include "wallet/keys.hpp"

namespace velmorant::ipc {
namespace {

// A text that parses as one JSON object with a "kind" member (any occurrence) equal to
// "customer": a customer policy, which only the gated transfer signer may sign.
bool is_customer_policy(std::string_view text) {
  const auto value = json::parse(text);
  if (!value || !value->is_object()) return false;
  for (const json::Value* kind : json::members_named(*value, "kind"))
    if (kind->is_string() && kind->get_ref<const std::string&>() == "customer") return true;
  return false;
}

}  // namespace

Result<SignedPayload> CoreState::sign_auth_challenge(std::string_view challenge) {
  if (challenge.starts_with(kAutoLockProofTag) || challenge.starts_with(kProfileNameProofTag))
    return fail(SecurityError::invalid_signing_request());
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (challenge.empty() || challenge.size() > kMaxChallengeBytes) return fail(SecurityError::invalid_signing_request());
  if (is_customer_policy(challenge)) return fail(SecurityError::invalid_signing_request());
  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  if (!current_wallet_->public_info.capabilities.can_authenticate)
    return fail(SecurityError::watch_only_unsupported());
  return SignedPayload{wallet::sign_challenge(current_wallet_->private_wallet, as_bytes(challenge))};
}

Result<SignedPayload> CoreState::sign_recovery_enrollment(std::string_view wallet_id,
                                                          std::string_view device_public_key,
                                                          std::string_view nonce, std::string_view expires_at) {
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  if (!current_wallet_->public_info.capabilities.can_sign) return fail(SecurityError::watch_only_unsupported());
  if (device_public_key != current_wallet_->public_info.device_public_key)
    return fail(SecurityError::invalid_signing_request());
  auto signature = wallet::sign_recovery_device_enrollment(current_wallet_->private_wallet, wallet_id,
                                                          device_public_key, nonce, expires_at);
  if (!signature) return fail(signature.error());
  return SignedPayload{std::move(*signature)};
}

}  // namespace velmorant::ipc
