#include "app/startup.hpp"

#include <glib-unix.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_context.hpp"
#include "app/command_binding.hpp"
#include "app/lifecycle.hpp"
#include "app/test_options.hpp"
#include "build_settings.hpp"
#include "host/core/data_dir.hpp"
#include "host/core/instance_lock.hpp"
#include "host/host.hpp"
#include "host/startup_dialog.hpp"
#include "ipc/core_state.hpp"
#include "update/install.hpp"
#include "update/updater.hpp"
#include "vault/store_files.hpp"

namespace velmorant::desktop {

namespace {

struct ContextJob {
  const host::AssetTable* assets;
  std::optional<AppContext> context;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_context(*job->assets);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", context_failure_text.data(), e.what());
    std::fflush(stderr);
    std::_Exit(context_failure_status);
  } catch (...) {
    std::fprintf(stderr, "%s\n", context_failure_text.data());
    std::fflush(stderr);
    std::_Exit(context_failure_status);
  }
  return nullptr;
}

// Builds the context on a thread of its own with an 8 MiB stack and waits for it.
std::optional<AppContext> build_context_on_thread(const host::AssetTable& assets) {
  ContextJob job{&assets, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, context_stack_size);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "%s: %s\n", thread_failure_text.data(), std::strerror(rc));
    return std::nullopt;
  }
  pthread_setname_np(thread, "velmorant-ctx");
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

// Presents the window whenever a second start asks for it (a byte in the lock's pipe); for the
// life of the main loop.
void present_on_request(const host::InstanceLock& lock, const host::App& app) {
  struct Watch {
    const host::InstanceLock* lock;
    host::App app;
  };
  g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, lock.request_fd(), G_IO_IN,
      [](gint, GIOCondition, gpointer data) -> gboolean {
        auto* watch = static_cast<Watch*>(data);
        if (watch->lock->take_present_requests() > 0) watch->app.present();
        return G_SOURCE_CONTINUE;
      },
      new Watch{&lock, app}, [](gpointer data) { delete static_cast<Watch*>(data); });
}

// A start that cannot go on: the reason goes to standard error and, where a display can be
// opened, into a dialog of the program's own (started from a menu, there is no terminal to read).
void report_start_failure(const std::string& reason, std::string_view program_name) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  std::fflush(stderr);
  (void)host::show_startup_failure(program_name, reason);
}

bool wants_automation(int argc, char** argv) {
#if VELMORANT_TEST_AUTOMATION_BUILD
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") return true;
  }
#else
  (void)argc;
  (void)argv;
#endif
  return false;
}

// Test builds: "--test-idle-seconds=N" replaces the idle limit of the timed auto-lock policies
// once the security session exists. Other builds compile this to nothing.
std::expected<void, std::string> apply_test_idle_seconds([[maybe_unused]] host::App& app,
                                                         [[maybe_unused]] std::optional<std::uint64_t> seconds) {
#if VELMORANT_TEST_AUTOMATION_BUILD
  if (!seconds) return {};
  auto core = app.state().try_get<ipc::SharedCore>();
  if (!core) return std::unexpected(std::string("the security session is not registered"));
  const auto limit = *seconds;
  if (!core->with([limit](ipc::CoreState& state) { state.override_idle_limit(limit); })) {
    return std::unexpected(std::string("the security session is unavailable"));
  }
#endif
  return {};
}

}  // namespace

int run(const host::AssetTable& assets, int argc, char** argv) {
  // Nothing this process creates is for other accounts. The stores make their files private
  // themselves, but the web view creates its folders 0777 and its files 0644 less the umask.
  ::umask(077);
  std::optional<AppContext> context = build_context_on_thread(assets);
  if (!context) return 1;
  context->host.automation = wants_automation(argc, argv);
  const auto test_idle_seconds = read_test_idle_seconds(argc, argv);
  if (!test_idle_seconds) {
    std::fprintf(stderr, "%s: %s\n", shell_failure_text.data(), test_idle_seconds.error().c_str());
    return 1;
  }
  const auto test_update = read_test_update_settings(argc, argv);
  if (!test_update) {
    std::fprintf(stderr, "%s: %s\n", shell_failure_text.data(), test_update.error().c_str());
    return 1;
  }
  if (*test_update && !valid_update_pubkey((*test_update)->pubkey)) {
    std::fprintf(stderr, "%s: %s\n", shell_failure_text.data(), "--test-update-pubkey= is not a minisign public key");
    return 1;
  }

  // One copy per vault: a second one would race the first on the vault file. The lock inside
  // the data directory (it follows the folder, not the text of its path) is held until the
  // process ends; a second start asks the running copy to present its window and stops. A data
  // folder of another user is refused there too.
  const host::EnvLookup env = host::process_environment();
#if VELMORANT_TEST_AUTOMATION_BUILD
  // Test builds: a window test names the folder that page downloads go straight into.
  if (auto dir = env("VELMORANT_TEST_DOWNLOAD_DIR"); dir && !dir->empty()) context->host.test_download_dir = *dir;
#endif
  std::optional<host::InstanceLock> instance;
  if (auto data_dir = host::app_data_dir(context->package.data_folder, env)) {
    context->host.page_storage_dir = *data_dir / "webview";
    const std::filesystem::path lock_path = host::instance_lock_path(*data_dir);
    auto lock = host::acquire_instance_lock(lock_path);
    if (!lock) {
      if (lock.error().already_running) {
        host::request_present(lock_path);
        std::fprintf(stderr, "%s\n", already_running_text.data());
      } else {
        // Refused (a read-only folder on a first start, something else at the lock's name, a
        // folder of another user): not another copy, so the user is told why.
        report_start_failure(std::string(shell_failure_text) + ": cannot take the one-instance lock: " +
                                 lock.error().detail,
                             context->package.product_name);
      }
      return 1;
    }
    instance.emplace(std::move(*lock));
    // Wallet data is private to the user. The data folder and the web view's folder are made
    // here, private, before the web view exists: whatever it stores (page storage, its HSTS
    // list) then lands in folders only the user can enter, whatever the umask. A failure is
    // left to the setup hook, which reports the data folder it cannot use.
    (void)store_files::create_directories(context->host.page_storage_dir);
    // Folders and files written before the stores created them private lose their group and
    // other permissions (contents untouched). Done under the lock, so no other copy is writing there.
    // (The folder itself, when the data directory's path is a link to it.)
    std::error_code resolved_ec;
    const auto resolved = std::filesystem::canonical(*data_dir, resolved_ec);
    store_files::tighten_private_tree(resolved_ec ? *data_dir : resolved);
  }
  // (Without a data directory the setup hook fails below with the reason.)

  host::Builder builder;
  auto updater = std::make_shared<UpdaterSettings>(context->updater);
  auto package = std::make_shared<PackageInfo>(context->package);
  // Where the program runs from and how it was started, recorded before an update can replace
  // the install directory; without it checks still work and installs say the place is unknown.
  auto installed = update::record_install_location(argc, argv);
  auto update_env = std::make_shared<update::UpdaterEnvironment>(update::program_environment(
      update::UpdaterSettings{updater->endpoints, updater->pubkey}, package->version,
      installed ? std::move(*installed) : update::InstallLocation{}));
  if (const auto& test = *test_update) {
    // Test builds only (the reader finds nothing elsewhere): the window test's own HTTPS origin,
    // authority and key. Certificates are still verified, against that authority.
    updater->endpoints = {test->endpoint};
    updater->pubkey = test->pubkey;
    update_env->settings = update::UpdaterSettings{updater->endpoints, updater->pubkey};
    update_env->trust.ca_file = test->ca_file;
  }
  const host::InstanceLock* lock = instance ? &*instance : nullptr;
  builder.setup([updater, package, update_env, lock, idle_seconds = *test_idle_seconds](host::App& app) {
    // The updater and the update commands read their settings from the application state.
    app.state().manage<UpdaterSettings>(updater);
    app.state().manage<PackageInfo>(package);
    app.state().manage<update::UpdaterEnvironment>(update_env);
    if (lock != nullptr) present_on_request(*lock, app);
    auto ready = setup_hook(app);
    if (!ready) return ready;
    return apply_test_idle_seconds(app, idle_seconds);
  }).on_page_load(page_load_hook).on_window_event(window_event_hook).invoke_handler(
      command_dispatcher());
  auto result = builder.run(std::move(context->host));
  if (!result) {
    // (Without a display the dialog cannot be shown either; standard error has the reason.)
    report_start_failure(std::string(shell_failure_text) + ": " + result.error(), package->product_name);
    return 1;
  }
  return 0;
}

}  // namespace velmorant::desktop
