#pragma once
// The hooks that keep the security session in step with the window, page loads and time.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/host.hpp"

namespace velmorant::desktop {

inline constexpr std::string_view security_event = "native-security-change";
inline constexpr std::string_view vault_file_name = "velmorant-vault.json";
inline constexpr int idle_monitor_period_ms = 500;

// The data directory joined with "velmorant-vault.json"; nothing is read or created.
std::expected<std::filesystem::path, std::string> vault_path(const host::App& app);

// Setup: vault path, the security session registered once, the idle monitor started.
std::expected<void, std::string> setup_hook(host::App& app);

// Every page start and finish: drops a pending profile-name proof (nothing before setup).
void page_load_hook(const host::App& app, std::string_view window_label, host::PageLoadEvent event);

// Close requested and destroyed: lock the wallet, no event; other window events: nothing.
void window_event_hook(const host::App& app, std::string_view window_label, host::WindowEvent event);

// One pass of the idle monitor: enforce the idle lock and, when it locked, emit "IDLE_LOCKED".
// Answers whether it emitted.
bool idle_lock_monitor_pass(const host::App& app);

// The monitor thread's body: a pass every 500 ms, forever.
[[noreturn]] void idle_lock_monitor(host::App app);

// Emits "native-security-change" with a bare text payload ("LOCKED", "SECURITY_HOLD",
// "IDLE_LOCKED"); a failure to emit is ignored. Call only after the core lock is released.
void emit_security_change(const host::App& app, std::string_view payload);

}  // namespace velmorant::desktop
