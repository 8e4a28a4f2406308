#pragma once
// What the command layer needs of the program around it: the shared security session, the
// lock event, the page zoom, the blocking pool and the updater's settings. The program's own
// host is AppCommandHost (dispatcher.hpp); tests give their own.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/blocking_pool.hpp"
#include "ipc/shared_core.hpp"
#include "update/updater.hpp"

namespace velmorant::desktop {

template <class Core>
class CommandHost {
 public:
  virtual ~CommandHost() = default;
  // The registered session, or null when none is registered.
  virtual std::shared_ptr<ipc::Guarded<Core>> shared_core() const = 0;
  // Emits "native-security-change" with a bare text payload. A failure is ignored.
  virtual void emit_security_change(std::string_view payload) const = 0;
  // Queues a new zoom factor for the named window's page; false when it could not be queued.
  virtual bool set_zoom(std::string_view window, double factor) const = 0;
  // Runs the job on the blocking pool; false (job dropped) when it could not be started.
  virtual bool run_blocking(BlockingPool::Job job) const = 0;
  // Runs an update check or download where it cannot hold up the blocking pool's other work;
  // false (job dropped) when it could not be started.
  virtual bool run_update_job(BlockingPool::Job job) const { return run_blocking(std::move(job)); }
  // What the updater needs; a failure is the updater's message.
  virtual std::expected<update::UpdaterEnvironment, std::string> updater_environment() const = 0;
};

}  // namespace velmorant::desktop
