#include "app/session_binding.hpp"

#include <memory>

#include "app/guarded_session.hpp"
#include "ipc/core_state.hpp"
#include "vault/vault_store.hpp"

namespace velmorant::desktop {

// Opens the vault store (it creates nothing), builds the one security session around
// it and registers it once; the lifecycle hooks and the idle monitor reach it through a
// SessionPort over the same SharedCore.
std::expected<void, std::string> register_security_session(host::App& app, const std::filesystem::path& vault_path) {
  Result<VaultStore> store = VaultStore::open(vault_path);
  if (!store) return std::unexpected(store.error().message());
  // Keyring items of wallets whose saving was interrupted (listed beside the vault, named by no
  // entry) are deleted before the session starts; with nothing listed the keyring is not asked.
  store->tidy_key_items();
  app.state().manage<ipc::SharedCore>(std::make_shared<ipc::SharedCore>(std::move(*store)));
  auto registered = app.state().try_get<ipc::SharedCore>();
  app.state().manage<SessionPort>(std::make_shared<GuardedSession<ipc::SharedCore>>(registered));
  return {};
}

}  // namespace velmorant::desktop
