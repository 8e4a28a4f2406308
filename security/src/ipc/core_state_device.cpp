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
bool is_customer_policy(const json::Value& value) {
  if (!value.is_object()) return false;
  for (const json::Value* kind : json::members_named(value, "kind"))
    if (kind->is_string() && kind->get_ref<const std::string&>() == "customer") return true;
  return false;
}

// Length of the UTF-8 sequence at the start of text that some reader skips before a JSON
// value: ASCII white space and control characters, the byte order mark and the Unicode
// space separators (JSON5 and other lenient readers take them all). 0 when none.
std::size_t skippable_prefix(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  if (byte(0) <= 0x20 || byte(0) == 0x7F) return 1;
  if (text.size() >= 2 && byte(0) == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;  // NEL, NBSP
  if (text.size() < 3) return 0;
  const std::uint32_t c = (std::uint32_t{byte(0)} << 16) | (std::uint32_t{byte(1)} << 8) | byte(2);
  const bool space = c == 0xEFBBBF                                   // U+FEFF byte order mark
                     || c == 0xE19A80                                // U+1680
                     || (c >= 0xE28080 && c <= 0xE2808A)             // U+2000-U+200A
                     || c == 0xE280A8 || c == 0xE280A9               // U+2028, U+2029
                     || c == 0xE280AF || c == 0xE2819F               // U+202F, U+205F
                     || c == 0xE38080;                               // U+3000
  return space ? 3 : 0;
}

// True when a JSON reader more lenient than ours could take the text for an object or an
// array: after anything such a reader skips, it begins with "{", "[" or a comment ("/").
bool looks_like_json_container(std::string_view text) {
  while (std::size_t n = skippable_prefix(text)) text.remove_prefix(n);
  return !text.empty() && (text.front() == '{' || text.front() == '[' || text.front() == '/');
}

// The device key signs no customer policy, whatever the form: a text that another reader may
// take for a JSON object or array is signed only when our strict reader reads it whole and it
// is no customer policy. A text it cannot read (too deep, a lone surrogate, a byte order mark,
// trailing text, ...) is refused rather than guessed at.
bool refused_challenge(std::string_view text) {
  if (!looks_like_json_container(text)) return false;
  const auto value = json::parse(text);
  return !value || is_customer_policy(*value);
}

}  // namespace

Result<SignedPayload> CoreState::sign_auth_challenge(std::string_view challenge) {
  if (challenge.starts_with(kAutoLockProofTag) || challenge.starts_with(kProfileNameProofTag))
    return fail(SecurityError::invalid_signing_request());
  if (auto ok = lock_policy_.require_unlocked(now()); !ok) return fail(ok.error());
  if (challenge.empty() || challenge.size() > kMaxChallengeBytes) return fail(SecurityError::invalid_signing_request());
  if (refused_challenge(challenge)) return fail(SecurityError::invalid_signing_request());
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
