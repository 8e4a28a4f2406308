// Authorized signing of an approved on-chain send: the approval must describe the binding, the
// gate must pass, and only then is the service's approval verified and the PSBT signed.
#include "bitcoin/approved_psbt.hpp"
#include "ipc/approval_binding.hpp"
#include "ipc/binding_values.hpp"
#include "ipc/core_state.hpp"
#include "ipc/send_rejection.hpp"

namespace velmorant::ipc {
namespace {

// Used for failures that did not pass through the gate's own refusals. Kinds without a case here
// are reported as an approval mismatch.
SendRejection reason_for(const SecurityError& error) {
  switch (error.kind()) {
    case SecurityError::Kind::WalletLocked:
    case SecurityError::Kind::SecurityHold:
      return SendRejection::SessionLocked;
    case SecurityError::Kind::WatchOnlyUnsupported:
      return SendRejection::WatchOnlyWallet;
    case SecurityError::Kind::InvalidPsbt:
      return SendRejection::PsbtValidationFailed;
    case SecurityError::Kind::CryptoFailed:
    case SecurityError::Kind::LegacyPassphraseMigrationRequired:
      return SendRejection::LocalSigningFailed;
    default:
      return SendRejection::ApprovalMismatch;
  }
}

}  // namespace

// Runs the steps and makes sure that a failure leaves a rejection code. A code set by the gate is
// kept, because it is more precise than one derived from the error: an expired token stays
// Expired.
Result<std::string> CoreState::sign_authorized_approved_bitcoin(const bitcoin::ApprovalEnvelope& envelope,
                                                                std::string psbt_base64, std::string binding,
                                                                std::string capability, std::string authorization) {
  // The steps can fail before the gate clears the code itself, for instance on a binding that does
  // not parse. Without this reset the code of an earlier send would then remain.
  last_send_rejection = kNoSendRejection;
  auto signed_psbt = approved_bitcoin_steps(envelope, psbt_base64, binding, capability, authorization);
  if (!signed_psbt && last_send_rejection == kNoSendRejection)
    last_send_rejection = rejection_code(reason_for(signed_psbt.error()));
  return signed_psbt;
}

Result<std::string> CoreState::approved_bitcoin_steps(const bitcoin::ApprovalEnvelope& envelope,
                                                      const std::string& psbt_base64, const std::string& binding,
                                                      const std::string& capability,
                                                      const std::string& authorization) {
  const auto value = parse_binding(binding);
  if (!value) return fail(value.error());
  // Yields the kind of send, which the gate below compares with the kind in the service's token.
  const auto kind = check_approval_against_binding(*value, envelope);
  if (!kind) return fail(kind.error());

  // Nothing is signed before this succeeds. It also spends the capability, so a refusal further
  // down means the user must authorize the send again.
  if (auto gate = consume_send_capability(capability, binding, authorization, *kind); !gate)
    return fail(gate.error());

  // The gate looks at the active wallet id but not at the wallet itself, so its presence is
  // checked here before it is dereferenced.
  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  if (!current_wallet_->public_info.capabilities.can_sign) return fail(SecurityError::watch_only_unsupported());
  // A legacy wallet's stored keys do not come from its phrase without the passphrase it lacks.
  if (current_wallet_->private_wallet.legacy_passphrase)
    return fail(SecurityError::legacy_passphrase_migration_required());
  if (!server_wallet_id_) return fail(SecurityError::invalid_signing_request());

  const PrivateWallet& keys = current_wallet_->private_wallet;
  // Signing starts from the phrase and passphrase rather than from stored keys, hence the legacy
  // refusal above. The approval is checked with the same pinned key setting as the gate's token.
  return bitcoin::verify_and_sign_approved_psbt(keys.mnemonic.view(), keys.bip39_passphrase.view(), envelope,
                                                psbt_base64, *server_wallet_id_, keys_.send_authorization_approval_key,
                                                env_.wall_now());
}

}  // namespace velmorant::ipc
