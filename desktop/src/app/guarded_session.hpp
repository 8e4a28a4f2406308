#pragma once
// The lifecycle's view of a guarded security session: each call takes the session's lock for
// exactly one core call, and does nothing when the lock is poisoned (the hooks then skip their
// work and the monitor never reports an idle lock again). Works with ipc::Guarded<CoreState>,
// i.e. SharedCore.
#include <memory>
#include <utility>

#include "app/session_port.hpp"

namespace velmorant::desktop {

template <class SharedCoreT>
class GuardedSession final : public SessionPort {
 public:
  explicit GuardedSession(std::shared_ptr<SharedCoreT> core) : core_(std::move(core)) {}

  bool enforce_idle_lock() override {
    auto locked = core_->with([](auto& state) { return static_cast<bool>(state.enforce_idle_lock()); });
    return locked.value_or(false);
  }
  void lock_wallet() override { (void)core_->with([](auto& state) { state.lock_wallet(); }); }
  void cancel_profile_name() override { (void)core_->with([](auto& state) { state.cancel_profile_name(); }); }

 private:
  std::shared_ptr<SharedCoreT> core_;
};

}  // namespace velmorant::desktop
