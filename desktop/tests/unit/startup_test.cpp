#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/startup.hpp"
#include "host/core/data_dir.hpp"
#include "host/core/instance_lock.hpp"
#include "support/scoped_env.hpp"
#include "support/test_assets.hpp"

namespace velmorant::desktop {
namespace {

using ::velmorant::test::ScopedEnv;

const test::TestAssets& assets() {
  static const test::TestAssets a(test::TestAssets::Files{{"/index.html", "<p>x</p>"}});
  return a;
}

std::filesystem::path temp_root(const char* tag) {
  auto root = std::filesystem::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "run");
  return root;
}

// What a start of the program said and left: its exit status, its standard error and the
// file-creation mask in effect when it stopped (the process's own mask is put back).
struct Started {
  int status;
  std::string err;
  mode_t umask_in_effect;
};

// Starts the program as a user would, under the given file-creation mask.
Started start_program(mode_t umask_before = 022) {
  char name[] = "velmorant_desktop";
  char* argv[] = {name, nullptr};
  const mode_t saved_umask = ::umask(umask_before);
  testing::internal::CaptureStderr();
  const int status = run(assets().table(), 1, argv);
  std::string err = testing::internal::GetCapturedStderr();
  const mode_t in_effect = ::umask(saved_umask);
  return {status, std::move(err), in_effect};
}

TEST(Startup, ASecondCopySaysSoAsksTheFirstToShowItselfAndStops) {
  auto root = temp_root("velmorant-second-");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  auto first = host::acquire_instance_lock(host::instance_lock_path(root / "data" / "systems.quorvast.velmorant"));
  ASSERT_TRUE(first.has_value()) << first.error().detail;
  [[maybe_unused]] const auto [status, err, umask_in_effect] = start_program();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "Velmorant is already running for this user\n");
  EXPECT_EQ(first->take_present_requests(), 1u);
  std::filesystem::remove_all(root);
}

// Two processes on one vault whose XDG_RUNTIME_DIR differ: the second start (the real start-up,
// in a child process) still finds the first one's lock, asks it to present its window, says so
// and stops.
TEST(Startup, OneVaultOneProcessWhateverTheRuntimeDirectory) {
  auto root = temp_root("velmorant-runtime-");
  std::filesystem::create_directories(root / "run-b");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  auto data_dir = host::app_data_dir("systems.quorvast.velmorant", host::process_environment());
  ASSERT_TRUE(data_dir.has_value());
  auto first = host::acquire_instance_lock(host::instance_lock_path(*data_dir));
  ASSERT_TRUE(first.has_value()) << first.error().detail;

  int err_pipe[2];
  ASSERT_EQ(::pipe(err_pipe), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(err_pipe[1], 2);
    ::close(err_pipe[0]);
    ::setenv("XDG_RUNTIME_DIR", (root / "run-b").c_str(), 1);
    char name[] = "velmorant_desktop";
    char* argv[] = {name, nullptr};
    ::_exit(run(assets().table(), 1, argv));
  }
  ::close(err_pipe[1]);
  std::string err;
  char buffer[256];
  for (ssize_t n; (n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
  ::close(err_pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(err, "Velmorant is already running for this user\n");
  EXPECT_EQ(first->take_present_requests(), 1u) << "the running copy was not asked to show its window";
  EXPECT_TRUE(std::filesystem::is_empty(root / "run-b")) << "nothing goes to the runtime directory";
  std::filesystem::remove_all(root);
}

// A second copy that reaches the running copy's data folder through a link (another
// XDG_DATA_HOME holding a link to it) finds the same lock: it says so, asks the first to show
// its window and stops.
TEST(Startup, ASecondCopyThroughALinkToTheDataFolderIsRefused) {
  auto root = temp_root("velmorant-linked-");
  const auto real = root / "data" / "systems.quorvast.velmorant";
  std::filesystem::create_directories(real);
  std::filesystem::create_directories(root / "other");
  std::filesystem::create_directory_symlink(real, root / "other" / "systems.quorvast.velmorant");
  auto first = host::acquire_instance_lock(host::instance_lock_path(real));
  ASSERT_TRUE(first.has_value()) << first.error().detail;

  ScopedEnv data("XDG_DATA_HOME", (root / "other").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  [[maybe_unused]] const auto [status, err, umask_in_effect] = start_program();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "Velmorant is already running for this user\n");
  EXPECT_EQ(first->take_present_requests(), 1u) << "the running copy was not asked to show its window";
  std::filesystem::remove_all(root);
}

// A data folder that belongs to another account is not used: the start stops before the web
// view, and nothing is created in it.
TEST(Startup, ADataFolderOfAnotherUserStopsTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  auto root = temp_root("velmorant-foreign-");
  const auto data_dir = root / "data" / "systems.quorvast.velmorant";
  std::filesystem::create_directories(data_dir);
  ASSERT_EQ(::chown(data_dir.c_str(), 65534, 65534), 0);
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  // No display: the reason's dialog is the window tests' (it would wait to be closed).
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  [[maybe_unused]] const auto [status, err, umask_in_effect] = start_program();
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(err.starts_with("Velmorant desktop shell failed: ")) << err;
  EXPECT_NE(err.find("belongs to another user"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_empty(data_dir));
  std::filesystem::remove_all(root);
}

// The process's file-creation mask is 077 from the start, so what the web view creates (folders
// 0777 and files 0644 less the mask) is private even when the program was started with 000.
TEST(Startup, TheUmaskIsPrivateBeforeTheWebViewStarts) {
  auto root = temp_root("velmorant-umask-");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  const Started started = start_program(000);
  EXPECT_EQ(started.status, 1);  // stops at the missing display, after the point the web view would start
  EXPECT_EQ(started.umask_in_effect, 077u);
  std::filesystem::remove_all(root);
}

TEST(Startup, NoDisplayStopsWithTheShellFailureText) {
  auto root = temp_root("velmorant-nodisplay-");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  [[maybe_unused]] const auto [status, err, umask_in_effect] = start_program();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("Velmorant desktop shell failed: cannot open a display"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(root / "data" / "systems.quorvast.velmorant" / "velmorant-vault.json"));
  std::filesystem::remove_all(root);
}

// On a first start the data folder and the web view's folder exist, private, before the web
// view could write anything, even under the usual umask 022 (here the start stops at the
// missing display, right after that point). A folder left open by an earlier start is closed.
TEST(Startup, TheDataFoldersArePrivateBeforeTheWebViewStarts) {
  struct Case {
    const char* name;
    bool existing_open_folder;
  };
  for (const Case c : {Case{"first start", false}, Case{"an open folder from before", true}}) {
    SCOPED_TRACE(c.name);
    auto root = temp_root("velmorant-private-");
    const auto data_dir = root / "data" / "systems.quorvast.velmorant";
    if (c.existing_open_folder) {
      std::filesystem::create_directories(data_dir / "webview");
      std::filesystem::permissions(data_dir, std::filesystem::perms(0755));
      std::filesystem::permissions(data_dir / "webview", std::filesystem::perms(0755));
    }
    ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(start_program(022).status, 1);
    for (const auto& dir : {data_dir, data_dir / "webview"}) {
      struct stat st {};
      ASSERT_EQ(::lstat(dir.c_str(), &st), 0) << dir;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    std::filesystem::remove_all(root);
  }
}

}  // namespace
}  // namespace velmorant::desktop
