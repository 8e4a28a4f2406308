#pragma once
// The command layer's entry point in the program: the invoke handler over the host.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "commands/command_host.hpp"
#include "host/host.hpp"
#include "host/invocation.hpp"
#include "ipc/core_state.hpp"

namespace velmorant::desktop {

// The command layer's view of the running application: SharedCore and the updater's settings
// from the application state, events and zoom through the host, the process's blocking pool.
class AppCommandHost final : public CommandHost<ipc::CoreState> {
 public:
  explicit AppCommandHost(host::App app) : app_(std::move(app)) {}

  std::shared_ptr<ipc::SharedCore> shared_core() const override;
  void emit_security_change(std::string_view payload) const override;
  bool set_zoom(std::string_view window, double factor) const override;
  bool run_blocking(BlockingPool::Job job) const override;
  bool run_update_job(BlockingPool::Job job) const override;
  std::expected<update::UpdaterEnvironment, std::string> updater_environment() const override;

 private:
  host::App app_;
};

// Answers the 43 commands; false (invocation untouched) for any other name.
bool invoke_dispatcher(const host::App& app, host::Invocation& invocation);

}  // namespace velmorant::desktop
