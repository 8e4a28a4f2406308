/*
 * Connects the generic command dispatcher to the running application. Each invocation gets a fresh
 * AppCommandHost, which looks up shared state when a command asks for it and forwards events, zoom
 * and background jobs. Update jobs and other blocking jobs go to separate pools.
 */
#include "commands/dispatcher.hpp"

#include "app/app_context.hpp"
#include "app/lifecycle.hpp"
#include "commands/dispatch.hpp"

namespace velmorant::desktop {

std::shared_ptr<ipc::SharedCore> AppCommandHost::shared_core() const {
  return app_.state().try_get<ipc::SharedCore>();
}

void AppCommandHost::emit_security_change(std::string_view payload) const {
  // The qualified name is needed: unqualified, the call would find this member, which hides the
  // free function.
  desktop::emit_security_change(app_, payload);
}

bool AppCommandHost::set_zoom(std::string_view window, double factor) const { return app_.set_zoom(window, factor); }

bool AppCommandHost::run_blocking(BlockingPool::Job job) const { return BlockingPool::shared().submit(std::move(job)); }

bool AppCommandHost::run_update_job(BlockingPool::Job job) const {
  return BlockingPool::updates().submit(std::move(job));
}

std::expected<update::UpdaterEnvironment, std::string> AppCommandHost::updater_environment() const {
  // A complete environment registered at start-up wins; else one is made from the build's
  // updater settings and the program's version.
  if (auto registered = app_.state().try_get<update::UpdaterEnvironment>()) return *registered;
  auto settings = app_.state().try_get<UpdaterSettings>();
  auto package = app_.state().try_get<PackageInfo>();
  // Both parts are required, so a missing one ends here before the install location is looked up.
  if (!settings || !package) return std::unexpected(std::string("the updater is not configured"));
  update::UpdaterEnvironment env;
  env.settings.endpoints = settings->endpoints;
  env.settings.pubkey = settings->pubkey;
  env.current_version = package->version;
  auto location = update::record_install_location(0, nullptr);
  // Only the message of the location error survives, because callers get plain text.
  if (!location) return std::unexpected(location.error().message);
  env.location = std::move(*location);
  return env;
}

bool invoke_dispatcher(const host::App& app, host::Invocation& invocation) {
  // Held through the base interface, the type dispatch is written against.
  std::shared_ptr<const CommandHost<ipc::CoreState>> host = std::make_shared<AppCommandHost>(app);
  return dispatch<ipc::CoreState>(host, invocation);
}

}  // namespace velmorant::desktop
