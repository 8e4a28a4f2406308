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

// A core method as a callable object, method(core, args...). Its return type names the call,
// so a method that is missing (or takes other arguments) makes it uncallable instead of
// breaking the build; such a command answers not_in_this_build. (The arguments are parameters,
// not captures: the compiler cannot judge a call whose form depends on captured locals.)
#define VELMORANT_CORE_METHOD(name)                                           \
  [](auto& core, auto&&... args) -> decltype(core.name(std::forward<decltype(args)>(args)...)) { \
    return core.name(std::forward<decltype(args)>(args)...);                  \
  }

template <class Core, class Method, class... Args>
inline constexpr bool wired = [] {
  if constexpr (std::is_invocable_v<Method&, Core&, Args&&...>) {
    return Answerable<std::invoke_result_t<Method&, Core&, Args&&...>>;
  } else {
    return false;
  }
}();

// Takes the lock (waiting for it), makes the one call, releases the lock and answers. A
// poisoned lock, or a call that broke an invariant (which poisons it), answers "security core
// unavailable"; the arguments the call did not take over are dropped (secrets wipe themselves).
template <class Core, class Method, class... Args>
Answer call_core(ipc::Guarded<Core>& shared, std::string_view command, Method method, Args&&... args) {
  if constexpr (!wired<Core, Method, Args...>) {
    return std::unexpected(not_in_this_build(command));
  } else {
    using R = std::invoke_result_t<Method&, Core&, Args&&...>;
    auto call = [&](Core& core) -> R { return method(core, std::forward<Args>(args)...); };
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
