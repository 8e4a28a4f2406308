// The send authorization gate: the password-backed capability and its one-shot use against
// the service's signed token.
#include <limits>

#include "common/bytes.hpp"
#include "common/codec.hpp"
#include "common/unicode.hpp"
#include "ipc/binding_values.hpp"
#include "ipc/core_state.hpp"
#include "ipc/send_authorization_token.hpp"
#include "ipc/send_rejection.hpp"
#include "ipc/signed_message.hpp"

namespace velmorant::ipc {
namespace {

// The capability's life runs on now(), while the token limits below are wall-clock milliseconds,
// because the token carries Unix times.
constexpr auto kCapabilityLifetime = std::chrono::seconds(120);
constexpr std::int64_t kTokenLifetimeMs = 600000;
constexpr std::int64_t kTokenMaxIssueSkewMs = 2000;

}  // namespace

// Turns a password check into a short-lived capability for one binding. The caller gets random
// text, and the session keeps a copy beside the binding's hash, the wallet id and a deadline, all
// of which consume_send_capability compares.
Result<std::string> CoreState::authorize_send(std::string binding, Secret password) {
  // An oversized binding is refused before the password costs an Argon2id run.
  if (unicode::is_blank(binding) || binding.size() > kMaxBindingBytes) return fail(SecurityError::invalid_signing_request());
  {
    // Only proof of the password: the re-decrypted wallet is dropped (and wiped) at once.
    auto proof = fresh_signing_wallet(std::move(password));
    if (!proof) return fail(proof.error());
  }
  if (!active_wallet_id_) return fail(SecurityError::wallet_locked());

  std::array<std::uint8_t, 32> random{};
  random_fill(random);
  std::string token = codec::base64_encode(random);
  random.fill(0);

  auto hash = authorization_binding_hash(binding);
  if (!hash) return fail(SecurityError::invalid_signing_request());

  // Every refusal comes before this point, so a failed call leaves an earlier capability in place.
  // A successful one replaces it, and just one exists at a time.
  send_capability_.reset();
  send_capability_.emplace(SendCapability{token, std::move(*hash), *active_wallet_id_, now() + kCapabilityLifetime});
  return token;
}

// Checks the service's token against the binding first and spends the local capability last. A
// send refused for its token therefore keeps the capability for another try, as long as it has not
// expired.
Result<void> CoreState::consume_send_capability(const std::string& capability, const std::string& binding,
                                                const std::string& authorization, std::string_view kind) {
  // Cleared at the start so that a code read afterwards belongs to this call.
  last_send_rejection = kNoSendRejection;
  const auto refuse = [this](SendRejection reason, SecurityError error = SecurityError::invalid_signing_request()) {
    last_send_rejection = rejection_code(reason);
    return Result<void>(std::unexpected(std::move(error)));
  };

  // A session found locked here is also wiped, not merely refused.
  if (auto unlocked = lock_policy_.require_unlocked(now()); !unlocked) {
    session_wipe();
    return refuse(SendRejection::SessionLocked, unlocked.error());
  }
  if (unicode::is_blank(authorization)) return refuse(SendRejection::TokenParseFailed);
  if (unicode::is_blank(binding)) return refuse(SendRejection::ApprovalMismatch);

  const auto binding_hash = authorization_binding_hash(binding);
  if (!binding_hash)
    return refuse(SendRejection::ApprovalMismatch,
                  SecurityError::invalid_psbt("authorization binding hash failed: " + binding_hash.error().message()));

  const auto key = load_pinned_approval_key(keys_.send_authorization_approval_key);
  if (!key)
    return refuse(key.error() == kPinnedKeyMissing ? SendRejection::PinnedKeyMissing : SendRejection::SignatureInvalid);

  const auto token = decode_send_authorization_token(authorization);
  if (!token) return refuse(SendRejection::TokenParseFailed);
  if (unicode::is_blank(token->device_id)) return refuse(SendRejection::TokenParseFailed);
  // This comparison and the next come before the signature check, which only affects the reason
  // reported: no token gets through without a valid signature.
  if (token->binding_hash != *binding_hash) return refuse(SendRejection::BindingHashMismatch);
  if (token->signature.empty()) return refuse(SendRejection::BindingHashMismatch);
  if (!send_authorization_signature_valid(*token, *key)) return refuse(SendRejection::SignatureInvalid);

  // A binding that does not parse and one without a usable expiry end in the same refusal.
  const auto binding_value = parse_binding(binding);
  const auto binding_expiry = binding_value ? binding_expiry_unix_ms(*binding_value) : std::nullopt;
  if (!binding_expiry)
    return refuse(SendRejection::ApprovalMismatch,
                  SecurityError::invalid_psbt("authorization binding expiry is invalid"));

  if (token->wallet_id != server_wallet_id_.value_or(std::string())) return refuse(SendRejection::WalletMismatch);
  if (token->authorization_id.empty()) return refuse(SendRejection::TokenParseFailed);
  // The kind comes from the caller's own check of the approval, so a token issued for another kind
  // of send is refused.
  if (token->kind != kind) return refuse(SendRejection::KindMismatch);

  const auto now_ms = now_unix_ms(env_.wall_now());
  if (!now_ms) return refuse(SendRejection::Expired, now_ms.error());
  const std::int64_t issued = token->issued_at_unix_ms;
  const std::int64_t expires = token->expires_at_unix_ms;
  std::int64_t lifetime = 0;
  std::int64_t latest_issue = 0;
  // If the sum overflows, the limit becomes the largest value instead of wrapping to a negative
  // one.
  if (__builtin_add_overflow(*now_ms, kTokenMaxIssueSkewMs, &latest_issue))
    latest_issue = std::numeric_limits<std::int64_t>::max();
  // The lifetime must be exactly ten minutes. A token issued at 1,000,000 must expire at
  // 1,600,000; it is accepted from 998,000, given the 2,000 ms allowance, and refused from
  // 1,600,000 on.
  if (issued <= 0 || *now_ms >= expires || __builtin_sub_overflow(expires, issued, &lifetime) ||
      lifetime != kTokenLifetimeMs || issued > latest_issue)
    return refuse(SendRejection::Expired);

  // The binding must last at least as long as the token; equal expiries pass.
  if (*binding_expiry < expires)
    return refuse(SendRejection::ApprovalMismatch,
                  SecurityError::invalid_psbt("authorization binding expires before its token"));

  // From here on the capability is used up, whether or not it matches.
  auto_lock_sync_nonce_.reset();
  if (!send_capability_) return refuse(SendRejection::CapabilityInvalid);
  // The capability is taken out before it is compared, so a wrong guess spends it and the next
  // attempt needs a new authorize_send.
  const SendCapability held = std::move(*send_capability_);
  send_capability_.reset();
  // The secret text is compared in constant time. The other terms tie it to the binding and wallet
  // it was given for, and its deadline is exclusive.
  const bool matches = constant_time_equal(as_bytes(held.token), as_bytes(capability)) && held.binding_hash == *binding_hash && active_wallet_id_ &&
                       *active_wallet_id_ == held.wallet_id && now() < held.expires_at;
  if (!matches) return refuse(SendRejection::CapabilityInvalid);
  return {};
}

}  // namespace velmorant::ipc
