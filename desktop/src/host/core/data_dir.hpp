#pragma once
// The per-user application data directory, as the freedesktop base-directory rules give it.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant::host {

using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
EnvLookup process_environment();

// $XDG_DATA_HOME/<identifier> when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/<identifier> when HOME is an absolute path; an error otherwise.
// Reads nothing on disk and creates nothing.
std::expected<std::filesystem::path, std::string> app_data_dir(std::string_view identifier,
                                                               const EnvLookup& env);

// Where the one-instance lock lives: inside the data directory it protects, whatever else the
// environment says (two copies started with different XDG_RUNTIME_DIR values, or reaching the
// folder through a link, still find one lock).
std::filesystem::path instance_lock_path(const std::filesystem::path& data_dir);

}  // namespace velmorant::host
