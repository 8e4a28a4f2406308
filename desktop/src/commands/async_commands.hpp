#pragma once
// The asynchronous commands. The dispatcher returns at once; the answer comes later through
// the responder (which hands it to the main loop). The four core-bound commands make their core
// call on the blocking pool, holding the session's lock only for that call; the interface
// scale only queues a zoom change; the two update commands run the updater on the pool and
// never touch the session.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "commands/answer.hpp"
#include "commands/command_host.hpp"
#include "commands/core_call.hpp"
#include "common/secret.hpp"
#include "host/invocation.hpp"
#include "update/trusted_update.hpp"

namespace velmorant::desktop::commands {

inline constexpr std::string_view invalid_interface_scale = "Invalid interface scale";
inline constexpr std::string_view unable_to_apply_interface_scale = "Unable to apply interface scale";
inline constexpr std::string_view contacts_unavailable = "unavailable";
inline constexpr std::string_view profile_authorization_rejected = "PROFILE_AUTHORIZATION_REJECTED";
inline constexpr std::string_view security_verification_unavailable = "security verification unavailable";

template <class Core>
using HostRef = std::shared_ptr<const CommandHost<Core>>;

// Sends an answer through the responder.
inline void respond(host::Responder& responder, Answer answer) {
  if (answer) {
    responder.resolve(std::string(answer->view()));
  } else {
    responder.reject(std::move(answer.error()));
  }
}

// The answer of a blocking core task: poisoned_text when the lock was already poisoned,
// failed_text when the task did not complete (the call broke an invariant, or the session is
// not registered, or the task could not be started).
struct TaskTexts {
  std::string_view poisoned;
  std::string_view failed;
};

// Runs method(core, args...) on the blocking pool under the session's lock and answers
// through responder. The job owns the arguments (secrets wipe themselves when it ends).
template <class Core, class Method, class... Args>
void run_core_task(const HostRef<Core>& host, host::Responder responder, std::string_view command, TaskTexts texts,
                   Method method, Args... args) {
  auto shared_responder = std::make_shared<host::Responder>(std::move(responder));
  auto job = [host, shared_responder, command, texts, method, args = std::make_tuple(std::move(args)...)]() mutable {
    Answer answer = std::unexpected(std::string(texts.failed));
    try {
      auto core = host->shared_core();
      if (core) {
        if constexpr (!wired<Core, Method, Args...>) {
          static_cast<void>(method);  // named only where a build has the method
          answer = std::unexpected(not_in_this_build(command));
        } else {
          static_cast<void>(command);  // named only where a build lacks the method
          using R = std::invoke_result_t<Method&, Core&, Args&&...>;
          bool entered = false;
          auto call = [&](Core& state) -> R {
            entered = true;
            return std::apply([&](auto&... a) -> R { return method(state, std::move(a)...); }, args);
          };
          if constexpr (std::is_void_v<R>) {
            if (core->with(call)) answer = json_null();
            else answer = std::unexpected(std::string(entered ? texts.failed : texts.poisoned));
          } else {
            auto result = core->with(call);
            if (result) answer = answer_of(std::move(*result));
            else answer = std::unexpected(std::string(entered ? texts.failed : texts.poisoned));
          }
        }
      }
    } catch (...) {
      answer = std::unexpected(std::string(texts.failed));
    }
    respond(*shared_responder, std::move(answer));
  };
  if (!host->run_blocking(std::move(job))) shared_responder->reject(std::string(texts.failed));
}

// ---- interface scale -------------------------------------------------------------------

template <class Core>
void set_interface_scale(std::string window, std::uint16_t percent, const CommandHost<Core>& app,
                         host::Responder responder) {
  if (percent < 75 || percent > 125 || percent % 5 != 0) {
    return responder.reject(std::string(invalid_interface_scale));
  }
  if (!app.set_zoom(window, static_cast<double>(percent) / 100.0)) {
    return responder.reject(std::string(unable_to_apply_interface_scale));
  }
  responder.resolve("null");
}

// ---- contacts -----------------------------------------------------------------------------

template <class Core>
void read_contacts_v2(std::string local_wallet_id, std::string server_wallet_id, std::string device_public_key,
                      const HostRef<Core>& app, host::Responder responder) {
  run_core_task<Core>(app, std::move(responder), "read_contacts_v2", {contacts_unavailable, contacts_unavailable},
                      VELMORANT_CORE_METHOD(read_contacts_v2), std::move(local_wallet_id),
                      std::move(server_wallet_id), std::move(device_public_key));
}

template <class Core>
void write_contacts_v2(std::string local_wallet_id, std::string server_wallet_id, std::string device_public_key,
                       std::optional<std::string> expected, Secret contacts, const HostRef<Core>& app,
                       host::Responder responder) {
  run_core_task<Core>(app, std::move(responder), "write_contacts_v2", {contacts_unavailable, contacts_unavailable},
                      VELMORANT_CORE_METHOD(write_contacts_v2), std::move(local_wallet_id),
                      std::move(server_wallet_id), std::move(device_public_key), std::move(expected),
                      std::move(contacts));
}

// ---- proofs ---------------------------------------------------------------------------------

template <class Core>
void prove_auto_lock_never(std::string proof, Secret password, const HostRef<Core>& app,
                           host::Responder responder) {
  run_core_task<Core>(app, std::move(responder), "prove_auto_lock_never",
                      {security_core_unavailable, security_verification_unavailable},
                      VELMORANT_CORE_METHOD(prove_auto_lock_never_for_ui), std::move(proof), std::move(password));
}

// Reads the session's generation under a short lock of its own, on the pool (another command's
// key derivation may hold the lock for a while, and the main loop must not wait for it), then
// proves in a second task with that value: a lock, unlock, switch or profile change in between
// makes the core refuse.
template <class Core>
void prove_profile_name(std::string proof, std::string challenge_signature, std::string name, std::string salt,
                        Secret password, const HostRef<Core>& app, host::Responder responder) {
  auto shared_responder = std::make_shared<host::Responder>(std::move(responder));
  auto job = [app, shared_responder, proof = std::move(proof), challenge_signature = std::move(challenge_signature),
              name = std::move(name), salt = std::move(salt), password = std::move(password)]() mutable {
    auto shared = app->shared_core();
    if (!shared) return shared_responder->reject(std::string(profile_authorization_rejected));
    auto generation = shared->with([](Core& state) -> std::uint64_t { return state.generation; });
    if (!generation) {
      password.clear();
      return shared_responder->reject(std::string(security_core_unavailable));
    }
    run_core_task<Core>(app, std::move(*shared_responder), "prove_profile_name",
                        {security_core_unavailable, profile_authorization_rejected},
                        VELMORANT_CORE_METHOD(prove_profile_name), std::uint64_t{*generation}, std::move(proof),
                        std::move(challenge_signature), std::move(name), std::move(salt), std::move(password));
  };
  if (!app->run_blocking(std::move(job))) shared_responder->reject(std::string(profile_authorization_rejected));
}

// ---- updates --------------------------------------------------------------------------------

template <class Core>
void check_trusted_update(const HostRef<Core>& app, host::Responder responder) {
  auto shared_responder = std::make_shared<host::Responder>(std::move(responder));
  auto job = [app, shared_responder] {
    auto env = app->updater_environment();
    if (!env) return shared_responder->reject(std::move(env.error()));
    auto offered = update::check_trusted_update(*env);
    if (!offered) return shared_responder->reject(std::move(offered.error()));
    shared_responder->resolve(update::to_json(*offered));
  };
  if (!app->run_update_job(std::move(job))) shared_responder->reject("the update check could not be started");
}

template <class Core>
void install_trusted_update(const HostRef<Core>& app, host::Responder responder) {
  auto shared_responder = std::make_shared<host::Responder>(std::move(responder));
  auto job = [app, shared_responder] {
    auto env = app->updater_environment();
    if (!env) return shared_responder->reject(std::move(env.error()));
    auto installed = update::install_trusted_update(*env);
    if (!installed) return shared_responder->reject(std::move(installed.error()));
    shared_responder->resolve("null");
  };
  if (!app->run_update_job(std::move(job))) shared_responder->reject("the update could not be started");
}

}  // namespace velmorant::desktop::commands
