/*
 * Drives an Updater through the two update commands, one that only asks and one that goes on to a
 * restart. Each call builds its own Updater from the environment and reduces errors to their
 * message text; what installations share is an atomic flag that lets one run at a time.
 */
#include "update/trusted_update.hpp"

#include "common/json.hpp"

namespace velmorant::update {

std::string to_json(const TrustedUpdateInfo& info) {
  json::Value object = json::Value::object();
  object["version"] = info.version;
  object["notes"] = info.notes ? json::Value(*info.notes) : json::Value(nullptr);
  return json::write(object);
}

std::string to_json(const std::optional<TrustedUpdateInfo>& info) {
  return info ? to_json(*info) : std::string("null");
}

std::atomic<bool>& installing_flag() {
  static std::atomic<bool> installing{false};
  return installing;
}

std::expected<std::optional<TrustedUpdateInfo>, std::string> check_trusted_update(const UpdaterEnvironment& env) {
  auto updater = Updater::create(env);
  if (!updater) return std::unexpected(updater.error().message);
  auto offered = updater->check();
  if (!offered) return std::unexpected(offered.error().message);
  // The outer result tells of failure, the inner optional of an offer; an empty one is returned as
  // success without an update.
  if (!*offered) return std::nullopt;
  return TrustedUpdateInfo{(*offered)->version, (*offered)->notes};
}

std::expected<void, std::string> install_trusted_update(const UpdaterEnvironment& env, std::atomic<bool>& installing) {
  // exchange reads and sets in one step, so of two callers at once just one sees false. The
  // refused caller must not go through failed, which would clear the flag of the installation
  // still running.
  if (installing.exchange(true, std::memory_order_seq_cst)) return std::unexpected(std::string(already_installing_text));
  // Every failure gives the flag back; a restart under way keeps it.
  const auto failed = [&installing](std::string text) -> std::expected<void, std::string> {
    installing.store(false, std::memory_order_seq_cst);
    return std::unexpected(std::move(text));
  };

  auto updater = Updater::create(env);
  if (!updater) return failed(updater.error().message);
  // Only the installer's own directory is ever replaced; anything else is refused before a
  // single byte is downloaded.
  if (auto managed = updater->check_install_location(); !managed) return failed(managed.error().message);
  auto offered = updater->check();
  if (!offered) return failed(offered.error().message);
  if (!*offered) return failed(std::string(no_newer_update_text));
  const OfferedUpdate& update = **offered;
  auto package = updater->download(update);
  if (!package) return failed(package.error().message);
  // Updater::install does not call verify, so the order of these two steps matters.
  if (auto verified = updater->verify(update, *package); !verified) return failed(verified.error().message);
  if (auto installed = updater->install(update, *package); !installed) return failed(installed.error().message);
  if (auto restarted = updater->restart(); !restarted) return failed(restarted.error().message);
  return {};
}

}  // namespace velmorant::update
