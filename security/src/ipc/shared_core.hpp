#pragma once
// One mutex around one value. A broken invariant (or any exception) escaping a call poisons
// it for the rest of the process: every later call answers "unavailable" without running.
#include <exception>
#include <expected>
#include <mutex>
#include <type_traits>
#include <utility>

namespace velmorant::ipc {

struct CoreUnavailable {};

// Writes one line to standard error naming the broken invariant (never a secret).
void report_broken_invariant(std::exception_ptr error) noexcept;

template <class State>
class Guarded {
 public:
  template <class... Args>
  explicit Guarded(Args&&... args) : state_(std::forward<Args>(args)...) {}

  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Runs f(state) under the mutex; CoreUnavailable when poisoned, now or earlier.
  template <class F>
  auto with(F&& f) -> std::expected<std::invoke_result_t<F, State&>, CoreUnavailable>
    requires(!std::is_void_v<std::invoke_result_t<F, State&>>)
  {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::unexpected(CoreUnavailable{});
    try {
      return std::forward<F>(f)(state_);
    } catch (...) {
      poisoned_ = true;
      report_broken_invariant(std::current_exception());
      return std::unexpected(CoreUnavailable{});
    }
  }

  template <class F>
  auto with(F&& f) -> std::expected<void, CoreUnavailable>
    requires(std::is_void_v<std::invoke_result_t<F, State&>>)
  {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::unexpected(CoreUnavailable{});
    try {
      std::forward<F>(f)(state_);
      return {};
    } catch (...) {
      poisoned_ = true;
      report_broken_invariant(std::current_exception());
      return std::unexpected(CoreUnavailable{});
    }
  }

  bool poisoned() {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  State state_;
};


}  // namespace velmorant::ipc
