#include "app/session_binding.hpp"

namespace velmorant::desktop {

// The security session (VaultStore, CoreState, SharedCore) is not part of the program yet:
// until it is, the program runs with no session registered, which every hook, the monitor and
// the command layer treat as "nothing to do". The session's arrival replaces this body with:
//   auto store = VaultStore::new_(vault_path)   -> on error: its display text
//   auto core  = std::make_shared<SharedCore>(CoreState::new_(std::move(store)))
//   app.state().manage<SharedCore>(core); app.state().manage<SessionPort>(adapter over core)
std::expected<void, std::string> register_security_session(host::App&, const std::filesystem::path&) {
  return {};
}

}  // namespace velmorant::desktop
