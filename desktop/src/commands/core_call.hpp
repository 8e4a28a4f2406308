#pragma once
// One core call under the session's lock, answered as JSON or one failure text.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "commands/answer.hpp"
#include "ipc/shared_core.hpp"

namespace velmorant::desktop {

// The answer of a command whose core method this build does not have.
inline std::string not_in_this_build(std::string_view command) {
  return "Command " + std::string(command) + " is not available in this build";
}

// Core calls are written as generic lambdas whose return type names the call, so a method
// that is missing (or has another form) makes the lambda uncallable instead of breaking the
// build:  [&](auto& core) -> decltype(core.m(a)) { return core.m(a); }
#define VELMORANT_CORE_CALL(expression) \
  [&](auto& core) -> decltype(expression) { return expression; }

template <class Core, class Call>
inline constexpr bool wired = [] {
  if constexpr (std::is_invocable_v<Call&, Core&>) {
    return Answerable<std::invoke_result_t<Call&, Core&>>;
  } else {
    return false;
  }
}();

// Takes the lock (waiting for it), makes the one call, releases the lock and answers. A
// poisoned lock, or a call that broke an invariant (which poisons it), answers "security core
// unavailable"; the arguments the call did not take over are dropped (secrets wipe themselves).
template <class Core, class Call>
Answer call_core(ipc::Guarded<Core>& shared, std::string_view command, Call&& call) {
  if constexpr (!wired<Core, std::remove_reference_t<Call>>) {
    return std::unexpected(not_in_this_build(command));
  } else {
    using R = std::invoke_result_t<Call&, Core&>;
    if constexpr (std::is_void_v<R>) {
      if (!shared.with(call)) return std::unexpected(std::string(security_core_unavailable));
      return json_null();
    } else {
      auto result = shared.with(call);
      if (!result) return std::unexpected(std::string(security_core_unavailable));
      return answer_of(std::move(*result));
    }
  }
}

}  // namespace velmorant::desktop
