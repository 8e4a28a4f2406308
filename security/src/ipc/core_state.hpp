#pragma once
// The one security session of the process. Every command that touches wallets locks
// SharedCore and calls exactly one method here; nothing else keeps security state between
// calls. Methods are grouped by concern across core_state_*.cpp files.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitcoin/account.hpp"
#include "bitcoin/approval.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "ipc/command_results.hpp"
#include "ipc/session_clock.hpp"
#include "ipc/shared_core.hpp"
#include "rules/auto_lock_policy.hpp"
#include "security/lock_policy.hpp"
#include "security/lock_state.hpp"
#include "security/service_keys.hpp"
#include "signing/bitcoin_withdrawal_intent.hpp"
#include "signing/transaction_intent.hpp"
#include "vault/contacts_store.hpp"
#include "vault/vault_store.hpp"
#include "wallet/records.hpp"

namespace velmorant::ipc {

// A new wallet waiting for its recovery words to be confirmed.
struct PendingCreation {
  Wallet wallet;
  Secret password;
  std::vector<std::uint32_t> verification_indices;
  MonotonicInstant expires_at;
};

// A restored wallet waiting for the service's grant.
struct PendingRestore {
  std::string attempt_id;
  std::string request_hash;
  Wallet wallet;
  Secret password;
  MonotonicInstant expires_at;
  std::int64_t expires_at_unix_ms = 0;
};

// The one-shot capability issued after a password re-check.
struct SendCapability {
  std::string token;
  std::string binding_hash;
  std::string wallet_id;
  MonotonicInstant expires_at;
};

// A pending profile-name proof.
struct PendingProfileName {
  std::string proof_hash;
  std::string name_commitment;
  MonotonicInstant expires_at;
};

inline constexpr std::uint8_t kNoSendRejection = 255;

class CoreState {
 public:
  CoreState(VaultStore vault, ServiceKeys keys = ServiceKeys::built_in(),
            SessionEnvironment env = SessionEnvironment::system());

  // Session (lock, hold, idle, wipe, status).
  void lock_wallet();
  void security_event_lock();
  bool enforce_idle_lock();
  void activity_heartbeat();
  void clear_expired_pending_secrets();
  SecurityStatus security_status();
  void cancel_profile_name();
  // Test builds of the desktop program only (an option of the automation build): replaces the
  // idle limit of the timed auto-lock policies for the rest of the process; "never" stays.
  void override_idle_limit(std::uint64_t seconds) noexcept { lock_policy_.idle_limit_override = seconds; }

  // Wallet selection, unlock and management.
  Result<PublicWalletInfo> unlock_wallet(const std::string& wallet_id, Secret password);
  Result<void> switch_wallet(const std::string& wallet_id);
  Result<void> remove_wallet(const std::string& wallet_id, Secret password);
  Result<std::vector<PublicWalletInfo>> list_local_wallets();
  Result<PublicWalletInfo> public_wallet_info();
  Result<PublicWalletInfo> import_watch_only(const std::string& source, const std::string& source_format,
                                             const std::string& network, const std::string& wallet_name);
  Result<void> bind_server_wallet(const std::string& local_wallet_id, const std::string& server_wallet_id);
  Result<Wallet> fresh_signing_wallet(Secret password);
  Result<void> set_auto_lock_policy(AutoLockPolicy policy);
  void load_active_auto_lock_policy(const std::string& wallet_id);

  // Staged creation and the recovery-word check.
  Result<StagedCreateWalletResult> prepare_wallet_creation(Secret password, const std::string& wallet_name);
  Result<PublicWalletInfo> verify_recovery_words(const std::string& wallet_id,
                                                 const std::vector<std::uint64_t>& positions,
                                                 std::vector<Secret> words);
  void cancel_wallet_creation(const std::string& wallet_id);

  // Staged restore under a service grant.
  Result<RestorePreparation> prepare_wallet_restore(Secret phrase, Secret passphrase, Secret password,
                                                    const std::string& wallet_name);
  Result<PublicWalletInfo> commit_wallet_restore(const std::string& attempt_id,
                                                 const std::string& payload_base64,
                                                 const std::string& signature_base64);
  void cancel_wallet_restore(const std::string& attempt_id);

  // Restores a wallet from a portable backup, or from a recovery package and its recovery
  // key, under a new vault password: stored, selected and unlocked like a committed restore.
  // Refused during an unlock lockout; a wrong backup password or recovery key is counted.
  Result<PublicWalletInfo> import_portable_backup(const std::string& backup, Secret backup_password,
                                                  Secret local_password, const std::string& wallet_name);
  Result<PublicWalletInfo> import_recovery_package(const std::string& package, Secret recovery_key,
                                                   Secret local_password, const std::string& wallet_name);

  // Send authorization and authorized signing.
  // A password re-check gives a one-shot capability (standard base64 of 32 random bytes)
  // bound to the binding's hash, the active wallet and 120 seconds.
  Result<std::string> authorize_send(std::string binding, Secret password);
  // The gate: checks the service's token against the binding, the session and the clock, then
  // uses up the held capability. Always leaves a fresh value in last_send_rejection.
  Result<void> consume_send_capability(const std::string& capability, const std::string& binding,
                                       const std::string& authorization, std::string_view kind);
  // Each returns the standard base64 Ed25519 signature text.
  Result<std::string> sign_authorized_transaction(const TransactionIntent& intent, std::string binding,
                                                  std::string capability, std::string authorization);
  Result<std::string> sign_authorized_bitcoin_withdrawal(const BitcoinWithdrawalIntent& intent,
                                                         std::string binding, std::string capability,
                                                         std::string authorization);
  Result<std::string> sign_authorized_canonical_authorization(std::string policy, std::string binding,
                                                              std::string capability, std::string authorization);
  // The signed PSBT in standard base64; last_send_rejection holds the outcome (255 after success).
  Result<std::string> sign_authorized_approved_bitcoin(const bitcoin::ApprovalEnvelope& envelope,
                                                       std::string psbt_base64, std::string binding,
                                                       std::string capability, std::string authorization);

  // Device proofs, profile name, exports and contact access.
  // Signs a service challenge with the device key (standard base64 of 64 bytes).
  Result<SignedPayload> sign_auth_challenge(std::string_view challenge);
  // Signs a recovery-device enrollment with the identity key.
  Result<SignedPayload> sign_recovery_enrollment(std::string_view wallet_id, std::string_view device_public_key,
                                               std::string_view nonce, std::string_view expires_at);
  // A fresh nonce (64 lowercase hex digits) that a signed auto-lock policy must carry.
  Result<std::string> begin_auto_lock_policy_sync();
  // The device key's signature over an auto-lock proof request, after a password re-check.
  Result<std::string> prove_auto_lock_never(std::string_view request, Secret password);
  // The same; a failure is "AUTO_LOCK_PASSWORD_INCORRECT", "AUTO_LOCK_SECURITY_HOLD" or
  // "AUTO_LOCK_NATIVE_VERIFICATION_FAILED".
  std::expected<std::string, std::string> prove_auto_lock_never_for_ui(std::string_view request, Secret password);
  // Applies a service-signed auto-lock policy (base64 payload and signature); uses the nonce up.
  Result<void> apply_signed_auto_lock_policy(std::string_view payload_base64, std::string_view signature_base64);
  // A device proof for a service-signed profile-name request; a failure is
  // "PROFILE_PASSWORD_INCORRECT", "PROFILE_SECURITY_HOLD" or "PROFILE_AUTHORIZATION_REJECTED".
  // expected_generation is the generation the caller read before handing the work over.
  std::expected<ProfileNameProof, std::string> prove_profile_name(std::uint64_t expected_generation,
                                                                  std::string_view proof,
                                                                  std::string_view challenge_signature,
                                                                  std::string_view name, std::string_view salt,
                                                                  Secret password);
  // Stores the name under the service's grant for the pending proof; returns the name.
  Result<std::string> apply_profile_name(std::string_view name, std::string_view salt,
                                         std::string_view payload_base64, std::string_view signature_base64);
  // The stored display name of the unlocked wallet, or its own name.
  Result<std::string> profile_display_name();
  // The unlocked wallet as a portable backup under the given backup password, after a
  // vault-password re-check (counted toward the unlock lockout like an unlock).
  Result<std::string> export_portable_backup(Secret backup_password, Secret vault_password);
  // A portable backup under a fresh random recovery key, after a vault-password re-check.
  Result<RecoveryPackageResult> export_recovery_package(Secret password);
  // Re-derives the selected legacy wallet with its BIP39 passphrase and stores it again.
  Result<PublicWalletInfo> migrate_bip39_passphrase(Secret passphrase, Secret password);
  Result<PublicBitcoinAccount> public_bitcoin_account(std::string_view network);
  // The unlocked wallet when every id and the device key match the session; else "unavailable".
  contacts_store::Outcome<const Wallet*> contact_wallet_v2(std::string_view local_wallet_id,
                                                           std::string_view server_wallet_id,
                                                           std::string_view device_public_key);
  // The contact book's JSON text, or "unavailable" / "invalid" / "conflict".
  contacts_store::Outcome<Secret> read_contacts_v2(std::string_view local_wallet_id,
                                                   std::string_view server_wallet_id,
                                                   std::string_view device_public_key);
  contacts_store::Outcome<Secret> write_contacts_v2(std::string_view local_wallet_id,
                                                    std::string_view server_wallet_id,
                                                    std::string_view device_public_key,
                                                    std::optional<std::string_view> expected_revision,
                                                    Secret contacts);

  // Decodes an optional pinned key text: 32 bytes, or code 1 (missing) / 2 (malformed).
  static std::expected<std::array<std::uint8_t, 32>, std::uint8_t> load_pinned_approval_key(
      const std::optional<std::string>& key_text);

  // Read and reset by the command layer under the same hold of the mutex.
  std::uint64_t generation = 0;
  std::uint8_t last_send_rejection = kNoSendRejection;

  // Read-only views for tests and the command layer.
  const LockPolicy& lock_policy() const noexcept { return lock_policy_; }
  const std::optional<std::string>& active_wallet_id() const noexcept { return active_wallet_id_; }
  const std::optional<std::string>& server_wallet_id() const noexcept { return server_wallet_id_; }
  bool has_current_wallet() const noexcept { return current_wallet_.has_value(); }
  bool has_pending_creation() const noexcept { return pending_creation_.has_value(); }
  bool has_pending_restore() const noexcept { return pending_restore_.has_value(); }
  bool has_send_capability() const noexcept { return send_capability_.has_value(); }
  bool has_pending_profile_name() const noexcept { return pending_profile_name_.has_value(); }
  const std::optional<std::string>& auto_lock_sync_nonce() const noexcept { return auto_lock_sync_nonce_; }

 private:
  MonotonicInstant now() const { return env_.monotonic_now(); }
  void random_fill(std::span<std::uint8_t> out) const { env_.random_fill(out); }
  // Advances generation (wrapping) and drops the pending profile-name proof.
  void advance_generation();
  // Advance generation; drop the profile proof, the unlocked wallet, the capability and the
  // sync nonce.
  void session_wipe();
  // The state changes shared by unlock and the commits. Only an unlock by the wallet's own
  // password may reset the failure count (and only for failures against that wallet).
  void enter_unlocked(Wallet wallet, bool unlocked_by_password);
  // Commits a staged creation or restore: selects, loads the policy, cancels a profile proof,
  // drops the binding, capability and sync nonce, and unlocks the wallet.
  PublicWalletInfo commit_staged_wallet(Wallet wallet);
  void load_wallet_policy(const std::string& wallet_id);
  // The shared steps of the two imports, after the lockout test.
  Result<PublicWalletInfo> import_backup_text(std::string_view text, const Secret& key, const Secret& password,
                                              const std::string& wallet_name);
  bool lockout_active() const;
  // A password check that counts toward the unlock lockout: SecurityHold during a lockout
  // (no Argon2id run), else the vault's unlock, a wrong password counted.
  Result<Wallet> counted_password_check(const std::string& wallet_id, const Secret& password);
  // Send signing: the checks after the gate, and the on-chain send's steps up to its reason.
  Result<std::string> approved_bitcoin_steps(const bitcoin::ApprovalEnvelope& envelope, const std::string& psbt_base64,
                                             const std::string& binding, const std::string& capability,
                                             const std::string& authorization);

  std::optional<PendingCreation> pending_creation_;
  VaultStore vault_;
  std::optional<Wallet> current_wallet_;
  std::optional<std::string> active_wallet_id_;
  std::optional<std::string> server_wallet_id_;
  std::optional<SendCapability> send_capability_;
  std::optional<std::string> auto_lock_sync_nonce_;
  std::optional<PendingProfileName> pending_profile_name_;
  std::optional<PendingRestore> pending_restore_;
  LockPolicy lock_policy_;
  ServiceKeys keys_;
  SessionEnvironment env_;
};

using SharedCore = Guarded<CoreState>;

}  // namespace velmorant::ipc
