#include "app/session_binding.hpp"

#include <memory>

#include "vault/vault_store.hpp"

namespace velmorant::desktop {

// The vault store is opened here (it reads and creates nothing). The session that owns it,
// CoreState inside SharedCore, is not part of the program yet: until it is, no session is
// registered, which every hook, the monitor and the command layer treat as "nothing to do".
// Its arrival completes this function:
//   auto core = std::make_shared<SharedCore>(CoreState(std::move(*store), ...));
//   app.state().manage<SharedCore>(core);                       // stays if already there
//   auto registered = app.state().try_get<SharedCore>();
//   app.state().manage<SessionPort>(std::make_shared<GuardedSession<SharedCore>>(registered));
// (GuardedSession, app/guarded_session.hpp, is ready and tested over ipc::Guarded.)
std::expected<void, std::string> register_security_session(host::App& app, const std::filesystem::path& vault_path) {
  Result<VaultStore> store = VaultStore::open(vault_path);
  if (!store) return std::unexpected(store.error().message());
  (void)app;
  return {};
}

}  // namespace velmorant::desktop
