// Staged restore under a service grant.

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "ipc/core_state.hpp"
#include "ipc/restore_grant.hpp"
#include "ipc/signed_message.hpp"
#include "signing/ed25519.hpp"
#include "wallet/keys.hpp"

namespace velmorant::ipc {

// Rebuilds the wallet from its words and signs a request for the service, but leaves the vault
// write to commit_wallet_restore. Until then the wallet and the new password wait in
// pending_restore_.
Result<RestorePreparation> CoreState::prepare_wallet_restore(Secret phrase, Secret passphrase, Secret password,
                                                             const std::string& wallet_name) {
  // Earlier staged work is dropped first, so even a refused call ends a pending creation or
  // restore.
  pending_creation_.reset();
  pending_restore_.reset();
  if (lockout_active()) return fail(SecurityError::security_hold());
  if (passphrase.size() > wallet::kMaxBip39PassphraseBytes) return fail(SecurityError::invalid_signing_request());
  auto restored = wallet::from_mnemonic_with_passphrase(phrase.view(), passphrase.view());
  if (!restored) return fail(restored.error());
  // The user typed the phrase back: a restored wallet's backup is verified.
  restored->public_info.backup_verified = true;
  if (auto named = wallet::set_public_wallet_name(restored->public_info, wallet_name); !named)
    return fail(named.error());
  // A stored wallet of this id is refused, unless its keyring item is gone: its words then
  // restore it in its place.
  if (auto restorable = vault_.check_restorable(restored->public_info.wallet_id); !restorable)
    return fail(restorable.error());

  // The random id, 64 hex digits long, is part of the signed request, so two restores of the same
  // words give different request hashes.
  std::array<std::uint8_t, 32> attempt{};
  random_fill(attempt);
  const std::string attempt_id = codec::hex_encode(attempt);
  auto now_ms = now_unix_ms(env_.wall_now());
  if (!now_ms) return fail(SecurityError::invalid_signing_request());
  // Five minutes on the wall clock. The same span is kept on now() as well when the attempt is
  // staged below, and the commit checks both.
  const std::int64_t expires_at_unix_ms = *now_ms + 300000;

  const PublicWalletInfo& pub = restored->public_info;
  // The array carries no field names, so the position of each element is its meaning. Changing the
  // order changes the signed text and its hash.
  json::Value elements = json::Value::array({attempt_id, pub.wallet_identity_public_key, pub.transaction_public_key,
                                             pub.device_public_key, pub.velmorant_address, expires_at_unix_ms});
  std::string request(kRestoreRequestTag);
  request.push_back('\n');
  request += json::write(elements);
  // The signature and the hash cover the same bytes: tag, newline and JSON. The commit compares a
  // grant with this hash.
  const auto signature = restored->private_wallet.identity_key.sign(as_bytes(request));
  const std::string request_hash = codec::hex_encode(hash::sha256(as_bytes(request)));

  RestorePreparation result{attempt_id, request, codec::base64_encode(signature), expires_at_unix_ms};
  // The wallet is moved away here, so pub must not be read after this line. The result was built
  // from copies beforehand.
  pending_restore_.emplace(PendingRestore{attempt_id, request_hash, std::move(*restored), std::move(password),
                                          now() + std::chrono::seconds(300), expires_at_unix_ms});
  return result;
}

Result<PublicWalletInfo> CoreState::commit_wallet_restore(const std::string& attempt_id,
                                                          const std::string& payload_base64,
                                                          const std::string& signature_base64) {
  pending_creation_.reset();
  const auto key = load_pinned_approval_key(keys_.restore_grant_approval_key);
  if (!key) return fail(SecurityError::invalid_signing_request());
  // An unknown attempt id is refused before the staged restore is taken, so it leaves the current
  // attempt usable.
  if (!pending_restore_ || pending_restore_->attempt_id != attempt_id)
    return fail(SecurityError::invalid_signing_request());
  // From here on the attempt is used up, whatever happens.
  PendingRestore staged = std::move(*pending_restore_);
  pending_restore_.reset();

  const auto refuse = [] { return fail(SecurityError::invalid_signing_request()); };
  // Checked after the attempt was taken, so a lockout ends the attempt as well.
  if (lockout_active()) return refuse();
  // A 64-byte signature is 88 base64 characters, well inside the limit of 128.
  if (signature_base64.size() > 128 || payload_base64.size() > 4096 || now() >= staged.expires_at) return refuse();
  const auto payload = codec::base64_decode(payload_base64);
  const auto signature = codec::base64_decode(signature_base64);
  if (!payload || !signature || signature->size() != 64) return refuse();
  // The signature is verified over the decoded bytes, and those same bytes are then parsed.
  if (!ed25519::verify_strict(*key, *payload, *signature)) return refuse();
  const auto value = json::parse(as_text(*payload));
  if (!value) return refuse();
  const auto grant = read_restore_grant(*value);
  if (!grant) return refuse();
  const auto now_ms = now_unix_ms(env_.wall_now());
  if (!now_ms) return refuse();
  if (!restore_grant_acceptable(*grant, staged.request_hash, staged.expires_at_unix_ms, *now_ms)) return refuse();

  // If the vault refuses, the staged wallet goes out of scope without becoming the current one. On
  // success the public record it returns replaces the staged one before the commit.
  auto saved = vault_.restore_wallet(staged.wallet, staged.password);
  if (!saved) return fail(saved.error());
  staged.wallet.public_info = std::move(*saved);
  return commit_staged_wallet(std::move(staged.wallet));
}

// The id must match, so a late cancel of an older attempt does not drop a newer one.
void CoreState::cancel_wallet_restore(const std::string& attempt_id) {
  if (pending_restore_ && pending_restore_->attempt_id == attempt_id) pending_restore_.reset();
}

}  // namespace velmorant::ipc
