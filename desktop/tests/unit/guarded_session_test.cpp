/*
 * Runs the lifecycle hooks and the idle monitor against a counting core instead of the real one. A
 * detached App holds a GuardedSession as its SessionPort; the hooks reach FakeCore through it and
 * through the Guarded wrapper, and the counters show how many calls arrived. The second test
 * breaks the core and checks that later calls still return.
 */
#include <gtest/gtest.h>

#include "app/guarded_session.hpp"
#include "app/lifecycle.hpp"
#include "error/broken_invariant.hpp"
#include "ipc/shared_core.hpp"

namespace velmorant::desktop {
namespace {

// Stands in for CoreState: the three calls the lifecycle makes.
struct FakeCore {
  int locks = 0, cancels = 0, idle_checks = 0;
  bool idle_due = false;
  bool explode = false;
  bool enforce_idle_lock() {
    // Counted before the failure, and idle_due is cleared once read, so one due lock is reported
    // by one pass only.
    ++idle_checks;
    if (explode) broken_invariant("session state inconsistent");
    bool due = idle_due;
    idle_due = false;
    return due;
  }
  void lock_wallet() { ++locks; }
  void cancel_profile_name() { ++cancels; }
};

using FakeShared = ipc::Guarded<FakeCore>;

int read(FakeShared& core, int FakeCore::*field) {
  return core.with([field](FakeCore& c) { return c.*field; }).value_or(-1);
}

TEST(GuardedSession, EachHookIsOneCoreCall) {
  auto core = std::make_shared<FakeShared>();
  host::App app = host::App::detached(host::HostConfig{});
  app.state().manage<SessionPort>(std::make_shared<GuardedSession<FakeShared>>(core));
  window_event_hook(app, "main", host::WindowEvent::CloseRequested);
  window_event_hook(app, "main", host::WindowEvent::Destroyed);
  page_load_hook(app, "main", host::PageLoadEvent::Started);
  EXPECT_FALSE(idle_lock_monitor_pass(app));
  (void)core->with([](FakeCore& c) { c.idle_due = true; });
  EXPECT_TRUE(idle_lock_monitor_pass(app));
  EXPECT_FALSE(idle_lock_monitor_pass(app));
  // The three events above add up to two locks and one cancel, and the three monitor passes to
  // three checks.
  EXPECT_EQ(read(*core, &FakeCore::locks), 2);
  EXPECT_EQ(read(*core, &FakeCore::cancels), 1);
  EXPECT_EQ(read(*core, &FakeCore::idle_checks), 3);
}

TEST(GuardedSession, APoisonedCoreMakesTheHooksAndTheMonitorDoNothing) {
  auto core = std::make_shared<FakeShared>();
  host::App app = host::App::detached(host::HostConfig{});
  auto session = std::make_shared<GuardedSession<FakeShared>>(core);
  app.state().manage<SessionPort>(session);
  (void)core->with([](FakeCore& c) { c.explode = true; });
  testing::internal::CaptureStderr();
  EXPECT_FALSE(idle_lock_monitor_pass(app));  // the broken invariant poisons the lock
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(core->poisoned());
  window_event_hook(app, "main", host::WindowEvent::CloseRequested);
  page_load_hook(app, "main", host::PageLoadEvent::Finished);
  EXPECT_FALSE(idle_lock_monitor_pass(app));
  // Called directly, past the hooks, the session also answers false on a poisoned core and does
  // not throw.
  EXPECT_FALSE(session->enforce_idle_lock());
}

}  // namespace
}  // namespace velmorant::desktop
