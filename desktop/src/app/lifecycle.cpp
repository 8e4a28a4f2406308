/*
 * Ties the security session to host events and time. setup_hook registers the session, then starts
 * a detached thread that polls it for idleness; page loads and window closing reach the same
 * session through SessionPort in the application state. Only the idle poll emits an event here.
 */
#include "app/lifecycle.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include "app/session_binding.hpp"
#include "app/session_port.hpp"
#include "host/core/envelope.hpp"

namespace velmorant::desktop {

std::expected<std::filesystem::path, std::string> vault_path(const host::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / vault_file_name;
}

void emit_security_change(const host::App& app, std::string_view payload) {
  (void)app.emit(security_event, host::json_string(payload));
}

bool idle_lock_monitor_pass(const host::App& app) {
  auto session = app.state().try_get<SessionPort>();
  if (!session) return false;
  if (!session->enforce_idle_lock()) return false;
  // The session call has returned, so the core lock is free before emitting.
  emit_security_change(app, "IDLE_LOCKED");
  return true;
}

void idle_lock_monitor(host::App app) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(idle_monitor_period_ms));
    idle_lock_monitor_pass(app);
  }
}

std::expected<void, std::string> setup_hook(host::App& app) {
  auto path = vault_path(app);
  if (!path) return std::unexpected(path.error());
  // Registered before the thread starts, so the monitor's first pass finds a session.
  if (auto registered = register_security_session(app, *path); !registered) {
    return std::unexpected(registered.error());
  }
  try {
    // The thread holds its own copy of app, because its endless loop outlives this call.
    std::thread(idle_lock_monitor, app).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(std::string("failed to spawn thread: ") + e.what());
  }
  return {};
}

void page_load_hook(const host::App& app, std::string_view, host::PageLoadEvent) {
  auto session = app.state().try_get<SessionPort>();
  if (!session) return;  // the page can load before setup has registered the session
  session->cancel_profile_name();
}

void window_event_hook(const host::App& app, std::string_view, host::WindowEvent event) {
  // Either event locks, so a window destroyed without a close request still locks the wallet.
  if (event != host::WindowEvent::CloseRequested && event != host::WindowEvent::Destroyed) return;
  auto session = app.state().try_get<SessionPort>();
  if (!session) return;
  session->lock_wallet();
}

}  // namespace velmorant::desktop
