#pragma once
// What the lifecycle (window hooks, page-load hook, idle monitor) does to the security
// session. The one implementation wraps SharedCore: each call takes the core lock for exactly
// one CoreState call, and does nothing when the lock is poisoned. It is registered in the
// application state beside SharedCore by register_security_session.
namespace velmorant::desktop {

class SessionPort {
 public:
  virtual ~SessionPort() = default;
  // CoreState::enforce_idle_lock; true when that call just locked the session for inactivity.
  // False when the core is poisoned.
  virtual bool enforce_idle_lock() = 0;
  // CoreState::lock_wallet (no event).
  virtual void lock_wallet() = 0;
  // CoreState::cancel_profile_name.
  virtual void cancel_profile_name() = 0;
};

}  // namespace velmorant::desktop
