/*
 * Builds the data directory path from a replaceable variable lookup, and the lock path from a
 * directory path, without touching the disk.
 */
#include "host/core/data_dir.hpp"

#include <cstdlib>

namespace velmorant::host {

namespace {

std::optional<std::filesystem::path> absolute_var(const EnvLookup& env, std::string_view name) {
  std::optional<std::string> value = env(name);
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path p(*value);
  // A relative value counts as unset, so XDG_DATA_HOME=data falls through to HOME.
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

}  // namespace

EnvLookup process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a view does not promise, hence the copy.
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

std::expected<std::filesystem::path, std::string> app_data_dir(std::string_view identifier,
                                                               const EnvLookup& env) {
  if (auto xdg = absolute_var(env, "XDG_DATA_HOME")) return *xdg / identifier;
  if (auto home = absolute_var(env, "HOME")) return *home / ".local" / "share" / identifier;
  return std::unexpected(std::string("unable to determine the application data directory: no home directory"));
}

std::filesystem::path instance_lock_path(const std::filesystem::path& data_dir) {
  std::filesystem::path dir = data_dir.lexically_normal();
  // For "/d/app/" the file name is empty and parent_path gives "/d/app", so the lock is
  // "/d/app/instance.lock".
  if (!dir.has_filename()) dir = dir.parent_path();  // a trailing separator
  return dir / "instance.lock";
}

}  // namespace velmorant::host
