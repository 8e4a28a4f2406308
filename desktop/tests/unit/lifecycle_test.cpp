/*
 * Checks how the window, page-load, idle and setup hooks act on the session kept in the app's
 * state. Each test builds a detached host::App; the session tests register a FakeSession in it as
 * SessionPort, call a hook with the app alone and read the counters through their own shared
 * pointer. The setup tests change the process environment instead, since the data directory is
 * worked out from it, and EnvGuard puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/lifecycle.hpp"
#include "app/session_binding.hpp"
#include "app/session_port.hpp"

namespace velmorant::desktop {
namespace {

// Counts the calls instead of locking anything. idle_result is what enforce_idle_lock() answers
// next, so one object can play a core that has just locked and one that has not.
struct FakeSession : SessionPort {
  int idle_calls = 0, locks = 0, cancels = 0;
  bool idle_result = false;
  bool enforce_idle_lock() override {
    ++idle_calls;
    return idle_result;
  }
  void lock_wallet() override { ++locks; }
  void cancel_profile_name() override { ++cancels; }
};

host::HostConfig config() {
  host::HostConfig c;
  c.identifier = "systems.quorvast.velmorant";
  return c;
}

TEST(Lifecycle, WindowHookLocksOnCloseAndDestroyOnly) {
  host::App app = host::App::detached(config());
  auto session = std::make_shared<FakeSession>();
  ASSERT_TRUE(app.state().manage<SessionPort>(session));
  for (auto e : {host::WindowEvent::Resized, host::WindowEvent::Focused, host::WindowEvent::Unfocused,
                 host::WindowEvent::ScaleFactorChanged}) {
    window_event_hook(app, "main", e);
  }
  EXPECT_EQ(session->locks, 0);
  window_event_hook(app, "main", host::WindowEvent::CloseRequested);
  window_event_hook(app, "other", host::WindowEvent::Destroyed);  // the label is not looked at
  // One lock for each of the two events, even though their labels differ; the four events before
  // them added none.
  EXPECT_EQ(session->locks, 2);
  EXPECT_EQ(session->cancels, 0);
}

TEST(Lifecycle, PageLoadCancelsTheProfileProofOnStartAndFinish) {
  host::App app = host::App::detached(config());
  page_load_hook(app, "main", host::PageLoadEvent::Started);  // before setup: nothing to do
  auto session = std::make_shared<FakeSession>();
  app.state().manage<SessionPort>(session);
  page_load_hook(app, "main", host::PageLoadEvent::Started);
  page_load_hook(app, "main", host::PageLoadEvent::Finished);
  // Two, not three: the first Started ran before a session was registered.
  EXPECT_EQ(session->cancels, 2);
  EXPECT_EQ(session->locks, 0);
}

TEST(Lifecycle, MonitorPassEmitsOnlyWhenTheCoreJustLocked) {
  host::App app = host::App::detached(config());
  EXPECT_FALSE(idle_lock_monitor_pass(app));  // no session yet
  auto session = std::make_shared<FakeSession>();
  app.state().manage<SessionPort>(session);
  EXPECT_FALSE(idle_lock_monitor_pass(app));
  session->idle_result = true;
  EXPECT_TRUE(idle_lock_monitor_pass(app));
  // Two passes reached the session, one answered false and one true. The pass before registration
  // had nobody to ask.
  EXPECT_EQ(session->idle_calls, 2);
}

TEST(Lifecycle, StateIsRegisteredOnce) {
  host::App app = host::App::detached(config());
  auto first = std::make_shared<FakeSession>();
  auto second = std::make_shared<FakeSession>();
  EXPECT_TRUE(app.state().manage<SessionPort>(first));
  EXPECT_FALSE(app.state().manage<SessionPort>(second));
  EXPECT_EQ(app.state().try_get<SessionPort>(), first);
}

// Saves one environment variable and restores it at the end of the scope. An unset variable stays
// nullopt, so it is unset again rather than left as an empty string. The name is kept as a pointer
// and must outlive the guard.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    // Copied into a string, because a later setenv may invalidate the pointer getenv returned.
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvGuard() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(Lifecycle, SetupComputesTheVaultPathAndCreatesNothing) {
  EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
  auto root = std::filesystem::temp_directory_path() / ("velmorant-setup-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left, so the last check speaks of
  // this run only.
  std::filesystem::remove_all(root);
  ::setenv("XDG_DATA_HOME", root.c_str(), 1);
  host::App app = host::App::detached(config());
  auto path = vault_path(app);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, root / "systems.quorvast.velmorant" / "velmorant-vault.json");
  ASSERT_TRUE(setup_hook(app).has_value());
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(Lifecycle, SetupFailsWithoutAHomeDirectory) {
  // The guards come before the unsetenv calls, so both values are saved first and return even when
  // an ASSERT leaves the test early.
  EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  host::App app = host::App::detached(config());
  auto done = setup_hook(app);
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error(), "unable to determine the application data directory: no home directory");
}

}  // namespace
}  // namespace velmorant::desktop

namespace velmorant::desktop {
namespace {

TEST(Lifecycle, ARejectedVaultPathFailsSetupWithTheStoreText) {
  host::App app = host::App::detached(config());
  // The file name is not the velmorant-vault.json that vault_path() gives, and the refusal must
  // reach the caller word for word.
  auto done = register_security_session(app, "/tmp/not-the-vault-name.json");
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error(), "vault path is invalid");
}

}  // namespace
}  // namespace velmorant::desktop
