/*
 * Turns each synchronous command into a call on the security core and its outcome into an Answer.
 * Most functions hand their arguments to call_core with a command name and a lambda naming the
 * core method. Commands that set a new password run the policy check before that, signing commands
 * wrap a bare signature, and those that lock or switch the wallet emit an event afterwards. The
 * approved-Bitcoin command takes the lock itself, because it must read a rejection reason along
 * with the result. Secrets arrive by value and are moved onwards, while plain texts are passed as
 * named variables.
 */
#pragma once
// The synchronous commands: each takes its arguments in table order (then the application
// where it emits, then the session), locks the session for exactly one core call and answers
// JSON or one failure text. They run on the main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bitcoin/approval.hpp"
#include "commands/answer.hpp"
#include "commands/command_host.hpp"
#include "commands/core_call.hpp"
#include "commands/password_policy.hpp"
#include "commands/send_codes.hpp"
#include "common/secret.hpp"
#include "rules/auto_lock_policy.hpp"
#include "signing/bitcoin_withdrawal_intent.hpp"
#include "signing/transaction_intent.hpp"

namespace velmorant::desktop::commands {

// Payloads for emit_security_change. Locking and switching a wallet share the first, so a listener
// can't tell those two apart by the payload; security_event_lock uses the second.
inline constexpr std::string_view locked_event = "LOCKED";
inline constexpr std::string_view security_hold_event = "SECURITY_HOLD";

// The new-password check of the three commands that take a new password. The confirmation is
// wiped here on both outcomes; on failure the caller drops (and so wipes) the other secrets.
inline std::expected<void, std::string> check_new_password(const Secret& password, Secret confirmation) {
  // Both views borrow from the secrets, so the comparison has to finish before the confirmation is
  // cleared. The error stays usable after that because it refers to a constant code, not to either
  // text.
  auto checked = validate_password_confirmation(password.view(), confirmation.view());
  confirmation.clear();
  if (!checked) return std::unexpected(std::string(checked.error()));
  return {};
}

// The session's guarded core. Commands take it by non-const reference and reach the core only
// through it.
template <class Core>
using Shared = ipc::Guarded<Core>;

// The signing commands answer {"signature":…}; a core method that gives the bare signature
// text is answered in that form too (VELMORANT_CORE_SIGNATURE).
template <class R>
auto as_signed_payload(R&& result) {
  using T = std::remove_cvref_t<R>;
  // Only an expected holding exactly std::string is wrapped. Any other result, such as one that
  // already carries a SignedPayload, takes the else branch with its type unchanged.
  if constexpr (is_expected<T>::value && std::is_same_v<typename T::value_type, std::string>) {
    using Out = std::expected<ipc::SignedPayload, typename T::error_type>;
    // The error is passed on with its own type, so wrapping a signature does not alter how a
    // failure is reported.
    if (!result) return Out(std::unexpected(std::forward<R>(result).error()));
    return Out(ipc::SignedPayload{std::move(*result)});
  } else {
    return std::forward<R>(result);
  }
}

// ---- wallet creation and restore -----------------------------------------------------

#define VELMORANT_CORE_SIGNATURE(name)                                                            \
  [](auto& core, auto&&... args)                                                                  \
      -> decltype(as_signed_payload(core.name(std::forward<decltype(args)>(args)...))) {          \
    return as_signed_payload(core.name(std::forward<decltype(args)>(args)...));                   \
  }

// The command and the core method have different names: create_wallet runs
// prepare_wallet_creation. An eleven-character password is answered with PASSWORD_POLICY_INVALID
// and the session is never locked. The password is only borrowed by the check, so it can still be
// moved into the core call.
template <class Core>
Answer create_wallet(Secret password, Secret password_confirmation, std::string wallet_name, Shared<Core>& state) {
  if (auto ok = check_new_password(password, std::move(password_confirmation)); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  return call_core(state, "create_wallet",
                   VELMORANT_CORE_METHOD(prepare_wallet_creation), std::move(password), wallet_name);
}

template <class Core>
Answer cancel_wallet_creation(std::string wallet_id, Shared<Core>& state) {
  return call_core(state, "cancel_wallet_creation", VELMORANT_CORE_METHOD(cancel_wallet_creation), wallet_id);
}

// The mnemonic, passphrase and password enter the restore here; the commit and cancel commands
// take an attempt_id and no secrets. Three of the four leading parameters go on to the core, while
// the confirmation ends in the check.
template <class Core>
Answer prepare_wallet_restore(Secret mnemonic, Secret passphrase, Secret password, Secret password_confirmation,
                              std::string wallet_name, Shared<Core>& state) {
  if (auto ok = check_new_password(password, std::move(password_confirmation)); !ok) {
    // Cleared explicitly so that the secrets are gone before the failure is built, not whenever
    // the parameters happen to be destroyed.
    mnemonic.clear();
    passphrase.clear();
    password.clear();
    return std::unexpected(std::move(ok.error()));
  }
  return call_core(state, "prepare_wallet_restore",
                   VELMORANT_CORE_METHOD(prepare_wallet_restore), std::move(mnemonic), std::move(passphrase),
                                                                   std::move(password), wallet_name);
}

// All three arguments are plain strings, so a swapped pair would still compile. Their order has to
// match commit_wallet_restore in the core.
template <class Core>
Answer commit_wallet_restore(std::string attempt_id, std::string payload_base64, std::string signature_base64,
                             Shared<Core>& state) {
  return call_core(state, "commit_wallet_restore",
                   VELMORANT_CORE_METHOD(commit_wallet_restore), attempt_id, payload_base64, signature_base64);
}

template <class Core>
Answer cancel_wallet_restore(std::string attempt_id, Shared<Core>& state) {
  return call_core(state, "cancel_wallet_restore", VELMORANT_CORE_METHOD(cancel_wallet_restore), attempt_id);
}

// Takes no secret and therefore no password check. The source format and network are passed on as
// text, without being interpreted here.
template <class Core>
Answer import_watch_only_wallet(std::string source, std::string source_format, std::string network,
                                std::string wallet_name, Shared<Core>& state) {
  return call_core(state, "import_watch_only_wallet",
                   VELMORANT_CORE_METHOD(import_watch_only), source, source_format, network, wallet_name);
}

// The backup password is held to the new-password policy before the core re-checks the vault
// password (a refused backup password costs no key derivation and counts nothing).
template <class Core>
Answer export_portable_backup(Secret backup_password, Secret password_confirmation, Secret vault_password,
                              Shared<Core>& state) {
  // Only the backup password is newly chosen, so only it is checked against the policy and paired
  // with the confirmation. The vault password goes to the core as given.
  if (auto ok = check_new_password(backup_password, std::move(password_confirmation)); !ok) {
    backup_password.clear();
    vault_password.clear();
    return std::unexpected(std::move(ok.error()));
  }
  return call_core(state, "export_portable_backup", VELMORANT_CORE_METHOD(export_portable_backup),
                   std::move(backup_password), std::move(vault_password));
}

template <class Core>
Answer export_recovery_package(Secret vault_password, Shared<Core>& state) {
  return call_core(state, "export_recovery_package",
                   VELMORANT_CORE_METHOD(export_recovery_package), std::move(vault_password));
}

// The two imports hold the new vault password to the same policy; the recovery-package card
// has no confirmation field, so there the password is its own confirmation.
template <class Core>
Answer import_portable_backup(std::string backup, Secret backup_password, Secret local_password,
                              std::string wallet_name, Secret password_confirmation, Shared<Core>& state) {
  // The confirmation belongs to local_password, although it comes last in the parameter list. The
  // backup password was chosen earlier, and holding it to the policy here would refuse backups
  // made under other rules.
  if (auto ok = check_new_password(local_password, std::move(password_confirmation)); !ok) {
    backup_password.clear();
    local_password.clear();
    return std::unexpected(std::move(ok.error()));
  }
  return call_core(state, "import_portable_backup", VELMORANT_CORE_METHOD(import_portable_backup), backup,
                   std::move(backup_password), std::move(local_password), wallet_name);
}

template <class Core>
Answer import_recovery_package(std::string package, Secret recovery_key, Secret local_password,
                               std::string wallet_name, Shared<Core>& state) {
  // A copy is needed because the check consumes and clears its confirmation, while local_password
  // must survive for the core call. The two always match, so the only failure possible here is
  // PASSWORD_POLICY_INVALID.
  if (auto ok = check_new_password(local_password, Secret::copy_of(local_password.view())); !ok) {
    recovery_key.clear();
    local_password.clear();
    return std::unexpected(std::move(ok.error()));
  }
  return call_core(state, "import_recovery_package", VELMORANT_CORE_METHOD(import_recovery_package), package,
                   std::move(recovery_key), std::move(local_password), wallet_name);
}

// ---- profile name ------------------------------------------------------------------------

template <class Core>
Answer profile_display_name(Shared<Core>& state) {
  return call_core(state, "profile_display_name", VELMORANT_CORE_METHOD(profile_display_name));
}

template <class Core>
Answer cancel_profile_name(Shared<Core>& state) {
  return call_core(state, "cancel_profile_name", VELMORANT_CORE_METHOD(cancel_profile_name));
}

// Four strings in a row: the compiler can't catch a changed order, so keep it the same as the core
// method's.
template <class Core>
Answer apply_profile_name(std::string name, std::string salt, std::string payload, std::string signature,
                          Shared<Core>& state) {
  return call_core(state, "apply_profile_name",
                   VELMORANT_CORE_METHOD(apply_profile_name), name, salt, payload, signature);
}

// ---- wallets ---------------------------------------------------------------------------------

template <class Core>
Answer verify_recovery_words(std::string wallet_id, std::vector<std::uint64_t> indices, std::vector<Secret> words,
                             Shared<Core>& state) {
  // The words are moved as a whole vector, so this function does not duplicate any of the secrets.
  // The indices are not secret and go as they are.
  return call_core(state, "verify_recovery_words",
                   VELMORANT_CORE_METHOD(verify_recovery_words), wallet_id, indices, std::move(words));
}

// The core method is called remove_wallet, without the "local" of the command name. The password
// is passed to it unchecked, as an existing one.
template <class Core>
Answer remove_local_wallet(std::string wallet_id, Secret password, Shared<Core>& state) {
  return call_core(state, "remove_local_wallet",
                   VELMORANT_CORE_METHOD(remove_wallet), wallet_id, std::move(password));
}

// No policy check: the password is not being chosen here, and applying the rules would shut out a
// wallet whose password does not meet them.
template <class Core>
Answer unlock_wallet(std::string wallet_id, Secret password, Shared<Core>& state) {
  return call_core(state, "unlock_wallet", VELMORANT_CORE_METHOD(unlock_wallet), wallet_id, std::move(password));
}

// Both parameters are secrets of the same type, passphrase first, so exchanging them would compile
// and send each in the other's place.
template <class Core>
Answer migrate_bip39_passphrase(Secret passphrase, Secret password, Shared<Core>& state) {
  return call_core(state, "migrate_bip39_passphrase",
                   VELMORANT_CORE_METHOD(migrate_bip39_passphrase), std::move(passphrase), std::move(password));
}

template <class Core>
Answer lock_wallet(const CommandHost<Core>& app, Shared<Core>& state) {
  Answer answer = call_core(state, "lock_wallet", VELMORANT_CORE_METHOD(lock_wallet));
  // The lock is released by now; never an event for a call that did not run.
  if (answer) app.emit_security_change(locked_event);
  // Emitting returns nothing, so the caller gets the core's answer whether or not the event
  // reached a listener.
  return answer;
}

template <class Core>
Answer get_public_wallet_info(Shared<Core>& state) {
  return call_core(state, "get_public_wallet_info", VELMORANT_CORE_METHOD(public_wallet_info));
}

template <class Core>
Answer get_public_bitcoin_account(std::string network, Shared<Core>& state) {
  return call_core(state, "get_public_bitcoin_account", VELMORANT_CORE_METHOD(public_bitcoin_account), network);
}

template <class Core>
Answer list_local_wallets(Shared<Core>& state) {
  return call_core(state, "list_local_wallets", VELMORANT_CORE_METHOD(list_local_wallets));
}

// A successful switch is announced with the same event as a lock. A failed one emits nothing, so
// listeners are not told of a change that did not happen.
template <class Core>
Answer switch_wallet(std::string wallet_id, const CommandHost<Core>& app, Shared<Core>& state) {
  Answer answer = call_core(state, "switch_wallet", VELMORANT_CORE_METHOD(switch_wallet), wallet_id);
  if (answer) app.emit_security_change(locked_event);
  return answer;
}

// The local id comes first, then the server's. Both are plain strings, so nothing but the order
// tells them apart.
template <class Core>
Answer bind_server_wallet(std::string local_wallet_id, std::string server_wallet_id, Shared<Core>& state) {
  return call_core(state, "bind_server_wallet",
                   VELMORANT_CORE_METHOD(bind_server_wallet), local_wallet_id, server_wallet_id);
}

// ---- sending -------------------------------------------------------------------------------

template <class Core>
Answer authorize_send(std::string binding, Secret password, Shared<Core>& state) {
  // The password is used at this step only. The signing commands below take a binding, a
  // capability and an authorization instead, and never see it.
  return call_core(state, "authorize_send", VELMORANT_CORE_METHOD(authorize_send), binding, std::move(password));
}

template <class Core>
Answer sign_authorized_transaction(TransactionIntent intent, std::string binding, std::string capability,
                                   std::string authorization, Shared<Core>& state) {
  // The signature macro names its return type through decltype, so a core lacking the method makes
  // the lambda non-invocable instead of breaking the build inside its body. That is what allows a
  // caller to test for the method first.
  return call_core(state, "sign_authorized_transaction",
                   VELMORANT_CORE_SIGNATURE(sign_authorized_transaction), intent, binding, capability, authorization);
}

// Differs from the transaction command in the intent type and the core method. Both give their
// result through as_signed_payload, so the answer keeps the same shape.
template <class Core>
Answer sign_authorized_bitcoin_withdrawal(BitcoinWithdrawalIntent intent, std::string binding, std::string capability,
                                          std::string authorization, Shared<Core>& state) {
  return call_core(state, "sign_authorized_bitcoin_withdrawal",
                   VELMORANT_CORE_SIGNATURE(sign_authorized_bitcoin_withdrawal), intent, binding, capability, authorization);
}

// Here the thing to sign is a ready canonical text, not a typed intent, and it is passed on
// without being parsed.
template <class Core>
Answer sign_authorized_canonical_authorization(std::string canonical_payload, std::string binding,
                                               std::string capability, std::string authorization,
                                               Shared<Core>& state) {
  return call_core(state, "sign_authorized_canonical_authorization",
                   VELMORANT_CORE_SIGNATURE(sign_authorized_canonical_authorization), canonical_payload, binding, capability, authorization);
}

// A refusal answers the send code of the core's last send-rejection reason, read and reset to
// none within the same hold of the lock as the signing call, so no other caller's rejection
// can be read in its place.
template <class Core>
Answer sign_authorized_approved_bitcoin(bitcoin::ApprovalEnvelope envelope, std::string psbt, std::string binding,
                                        std::string capability, std::string authorization, Shared<Core>& state) {
  // Kept as a named lambda because its type is needed for the compile-time test below and the
  // object itself for the call under the lock.
  auto sign = VELMORANT_CORE_METHOD(sign_authorized_approved_bitcoin);
  using Sign = decltype(sign);
  // Worked out at compile time in two steps, as the result type can only be named once the call is
  // known to be valid. The core must then return an expected that can be answered and have a
  // last_send_rejection that accepts the reset value. The lvalue references mirror the real call,
  // so test and call pick the same overload.
  constexpr bool can_sign = [] {
    if constexpr (std::is_invocable_v<Sign&, Core&, bitcoin::ApprovalEnvelope&, std::string&, std::string&,
                                      std::string&, std::string&>) {
      using R = std::invoke_result_t<Sign&, Core&, bitcoin::ApprovalEnvelope&, std::string&, std::string&,
                                     std::string&, std::string&>;
      return is_expected<R>::value && Answerable<R> &&
             requires(Core& c) { c.last_send_rejection = no_send_rejection; };
    } else {
      return false;
    }
  }();
  // The other branch is discarded for a core that fails the test, so its body need not compile
  // there.
  if constexpr (!can_sign) {
    return std::unexpected(not_in_this_build("sign_authorized_approved_bitcoin"));
  } else {
    // Two results are nested: the outer one says whether the session could be used, the inner one
    // whether signing succeeded. The inner error may be a view because the send codes are
    // constants that outlive the lock.
    auto result = state.with([&](Core& core) -> std::expected<Secret, std::string_view> {
      auto signed_psbt = sign(core, envelope, psbt, binding, capability, authorization);
      if (!signed_psbt) {
        // For example, a recorded 8 gives index 9, SEND_APPROVAL_MISMATCH. With nothing recorded,
        // 255 + 1 wraps to 0 and gives SEND_LOCAL_SIGNING_FAILED. The exchange leaves 255 behind,
        // so a later failure without a reason of its own does not repeat this one.
        const std::uint8_t reason = std::exchange(core.last_send_rejection, no_send_rejection);
        return std::unexpected(send_code(reason));
      }
      auto answer = answer_of(std::move(signed_psbt));
      // Signing succeeded but the answer could not be built, so no rejection applies and the entry
      // for "none recorded" is used.
      if (!answer) return std::unexpected(send_code(no_send_rejection));
      return std::move(*answer);
    });
    // The outer failure has to be tested first: without it there is no inner result to look at,
    // and no send code to report.
    if (!result) return std::unexpected(std::string(security_core_unavailable));
    if (!*result) return std::unexpected(std::string(result->error()));
    return std::move(**result);
  }
}

// ---- auto-lock and session -------------------------------------------------------------

template <class Core>
Answer begin_auto_lock_policy_sync(Shared<Core>& state) {
  return call_core(state, "begin_auto_lock_policy_sync", VELMORANT_CORE_METHOD(begin_auto_lock_policy_sync));
}

// The policy arrives as a signed text and is handed over together with its signature. Nothing is
// parsed or verified at this level.
template <class Core>
Answer apply_signed_auto_lock_policy(std::string payload, std::string signature, Shared<Core>& state) {
  return call_core(state, "apply_signed_auto_lock_policy",
                   VELMORANT_CORE_METHOD(apply_signed_auto_lock_policy), payload, signature);
}

// Takes an already typed policy and no signature, unlike the command above.
template <class Core>
Answer set_auto_lock_policy(AutoLockPolicy policy, Shared<Core>& state) {
  return call_core(state, "set_auto_lock_policy", VELMORANT_CORE_METHOD(set_auto_lock_policy), policy);
}

template <class Core>
Answer activity_heartbeat(Shared<Core>& state) {
  return call_core(state, "activity_heartbeat", VELMORANT_CORE_METHOD(activity_heartbeat));
}

// Same pattern as lock_wallet, but announced as SECURITY_HOLD, so listeners can tell this lock
// from an ordinary one.
template <class Core>
Answer security_event_lock(const CommandHost<Core>& app, Shared<Core>& state) {
  Answer answer = call_core(state, "security_event_lock", VELMORANT_CORE_METHOD(security_event_lock));
  if (answer) app.emit_security_change(security_hold_event);
  return answer;
}

// The challenge is forwarded unchanged, and a bare signature from the core is wrapped as for the
// send commands.
template <class Core>
Answer sign_auth_challenge(std::string challenge, Shared<Core>& state) {
  return call_core(state, "sign_auth_challenge", VELMORANT_CORE_SIGNATURE(sign_auth_challenge), challenge);
}

// The core method is sign_recovery_enrollment, shorter than the command name. All four arguments
// are strings, expires_at included, so their order is the only thing that keeps them apart.
template <class Core>
Answer sign_recovery_device_enrollment(std::string wallet_id, std::string device_public_key, std::string nonce,
                                       std::string expires_at, Shared<Core>& state) {
  return call_core(state, "sign_recovery_device_enrollment",
                   VELMORANT_CORE_SIGNATURE(sign_recovery_enrollment), wallet_id, device_public_key, nonce, expires_at);
}

// Reads through the same locked path as the other commands and emits no event.
template <class Core>
Answer security_status(Shared<Core>& state) {
  return call_core(state, "security_status", VELMORANT_CORE_METHOD(security_status));
}

}  // namespace velmorant::desktop::commands
