// Authorized signing of transfers: a private transfer, a pooled withdrawal and a balance-route
// customer policy, each signed only when its binding describes it and the gate lets it pass.
#include "common/bytes.hpp"
#include "ipc/binding_values.hpp"
#include "ipc/core_state.hpp"
#include "ipc/customer_policy.hpp"
#include "ipc/signed_message.hpp"
#include "ipc/transfer_binding.hpp"
#include "signing/intent_signers.hpp"
#include "wallet/keys.hpp"

namespace velmorant::ipc {
namespace {

Result<std::string> refused() { return fail(SecurityError::invalid_signing_request()); }

// With a server wallet bound, the binding names it; with none, the binding names no wallet.
bool binding_wallet_fits(const json::Value& binding, const std::optional<std::string>& server_wallet_id) {
  // A null here stands for a binding without a usable walletId, so it must be tested before it is
  // dereferenced. With id A bound, only a binding naming A fits; with none bound, a binding naming
  // A is turned away.
  const std::string* named = string_member(binding, "walletId");
  if (server_wallet_id) return named != nullptr && *named == *server_wallet_id;
  return named == nullptr;
}

}  // namespace

// Everything that can be judged from the arguments alone is judged before the gate, so a malformed
// intent or a binding for another transfer is refused without the capability being presented.
// Wallet checks follow the gate, so a refusal there comes after the gate has run.
Result<std::string> CoreState::sign_authorized_transaction(const TransactionIntent& intent, std::string binding,
                                                           std::string capability, std::string authorization) {
  auto canonical = intent.canonical();
  if (!canonical) return fail(canonical.error());
  const std::string digest = intent_digest(*canonical);
  // The binding is held to the whole debit, not just the amount: 1000 sats with a fee of 25 must
  // match as 1025. A sum that cannot be formed is refused.
  const auto total_debit = decimal_sum_u128(intent.amount_sats, intent.service_fee_sats);
  if (!total_debit) return refused();
  const auto value = parse_binding(binding);
  if (!value) return refused();
  if (!private_binding_matches(*value, intent, digest, *total_debit)) return refused();

  // The gate gets the binding's original text, not the parsed value, and a fixed kind that differs
  // in each of the three signers. Its error is passed on unchanged.
  if (auto gate = consume_send_capability(capability, binding, authorization, "private"); !gate)
    return fail(gate.error());

  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  // The test for a bound server wallet must stay ahead of the dereference. Without a bound id
  // nothing is signed here, even by an unlocked wallet.
  if (!current_wallet_->public_info.capabilities.can_sign || !server_wallet_id_ ||
      *server_wallet_id_ != intent.sender_wallet_id)
    return refused();
  return signing::sign_intent(current_wallet_->private_wallet, intent);
}

// Runs the same sequence as sign_authorized_transaction, but adds up no total debit, asks the gate
// for the pooled kind and needs can_withdraw instead of can_sign.
Result<std::string> CoreState::sign_authorized_bitcoin_withdrawal(const BitcoinWithdrawalIntent& intent,
                                                                  std::string binding, std::string capability,
                                                                  std::string authorization) {
  auto canonical = intent.canonical();
  if (!canonical) return fail(canonical.error());
  const std::string digest = intent_digest(*canonical);
  const auto value = parse_binding(binding);
  if (!value) return refused();
  if (!pooled_binding_matches(*value, intent, digest)) return refused();

  if (auto gate = consume_send_capability(capability, binding, authorization, "pooled"); !gate)
    return fail(gate.error());

  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  if (!current_wallet_->public_info.capabilities.can_withdraw || !server_wallet_id_ ||
      *server_wallet_id_ != intent.sender_wallet_id)
    return refused();
  return signing::sign_bitcoin_withdrawal_intent(current_wallet_->private_wallet, intent);
}

// Here the caller's policy text is what gets signed. The binding's kind, wallet and expiry are
// checked first; the policy's content has to wait until after the gate, because that check needs
// the device key of an unlocked wallet.
Result<std::string> CoreState::sign_authorized_canonical_authorization(std::string policy, std::string binding,
                                                                       std::string capability,
                                                                       std::string authorization) {
  if (policy.empty() || policy.size() > kMaxCustomerPolicyBytes) return refused();
  const auto value = parse_binding(binding);
  if (!value) return refused();
  const std::string* kind = string_member(*value, "kind");
  if (kind == nullptr || *kind != "balance_route") return refused();
  if (!binding_wallet_fits(*value, server_wallet_id_)) return refused();
  const auto expiry = binding_expiry_unix_ms(*value);
  if (!expiry) return refused();
  const auto now_ms = now_unix_ms(env_.wall_now());
  if (!now_ms) return fail(now_ms.error());
  // The expiry instant itself is already too late: with an expiry of 5000, a clock at 4999 passes
  // and one at 5000 does not.
  if (*now_ms >= *expiry) return refused();

  if (auto gate = consume_send_capability(capability, binding, authorization, "balance_route"); !gate)
    return fail(gate.error());

  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  if (!current_wallet_->public_info.capabilities.can_withdraw) return refused();
  // Asked again after the gate, so that signing rests on the server wallet bound at this point.
  if (!binding_wallet_fits(*value, server_wallet_id_)) return refused();
  const PrivateWallet& keys = current_wallet_->private_wallet;
  // Judges the policy's own expiresAt against a new clock reading; the test before the gate
  // covered only the binding's expiry.
  if (auto fits = verify_customer_policy_binding(policy, *value, keys.device_key.public_key(), env_.wall_now()); !fits)
    return fail(fits.error());
  // Signs the very bytes that were just verified. Writing the parsed policy out again could change
  // them and break a customerPolicySha256 match.
  return wallet::sign_challenge(keys, as_bytes(policy));
}

}  // namespace velmorant::ipc
