#pragma once
// Where the security session joins the program. register_security_session opens the vault
// store on vault_path, builds the session, and registers in app.state():
//   - SharedCore (for the command layer), once: an existing registration stays;
//   - a SessionPort over the same SharedCore (for the lifecycle hooks and the idle monitor).
// A failure answers the display text of the SecurityError ("vault path is invalid").
#include <expected>
#include <filesystem>
#include <string>

#include "host/host.hpp"

namespace velmorant::desktop {

std::expected<void, std::string> register_security_session(host::App& app, const std::filesystem::path& vault_path);

}  // namespace velmorant::desktop
