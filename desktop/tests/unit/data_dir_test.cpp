/*
 * Checks where the application data folder is placed and how the lock file inside it keeps a
 * second copy out. The folder tests pass in an environment made by env_of, so the process's own
 * variables play no part. Most tests that take a lock work on real files in temporary folders
 * named after the process id, cleared before and after use. A lock lives as long as the value
 * acquire_instance_lock returned, and block scopes end it where a test needs the lock free.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "host/core/data_dir.hpp"
#include "host/core/instance_lock.hpp"

namespace velmorant::host {
namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
  // The map is captured by copy, so the lookup outlives the argument. A variable set to an empty
  // text is returned as such, which keeps it distinct from a missing one.
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

constexpr const char* id = "systems.quorvast.velmorant";

// An absolute XDG_DATA_HOME wins; an empty or relative one is passed over for HOME plus
// .local/share, and HOME must be absolute too. When neither serves, the result is an error rather
// than a path relative to the working directory.
TEST(DataDir, ResolutionTable) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* expected;  // null: unavailable
  } cases[] = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/systems.quorvast.velmorant"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/systems.quorvast.velmorant"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/systems.quorvast.velmorant"},
      {{{"XDG_DATA_HOME", "relative/dir"}, {"HOME", "/home/u"}}, "/home/u/.local/share/systems.quorvast.velmorant"},
      {{{"XDG_DATA_HOME", "/data/"}}, "/data/systems.quorvast.velmorant"},
      {{{"XDG_DATA_HOME", "/x"}}, "/x/systems.quorvast.velmorant"},
      {{}, nullptr},
      {{{"HOME", ""}}, nullptr},
      {{{"HOME", "home/u"}}, nullptr},
      {{{"XDG_DATA_HOME", "rel"}}, nullptr},
  };
  for (const Case& c : cases) {
    auto dir = app_data_dir(id, env_of(c.env));
    if (c.expected == nullptr) {
      ASSERT_FALSE(dir.has_value());
      EXPECT_EQ(dir.error(), "unable to determine the application data directory: no home directory");
    } else {
      ASSERT_TRUE(dir.has_value()) << c.expected;
      EXPECT_EQ(dir->lexically_normal(), std::filesystem::path(c.expected));
    }
  }
}

// Inside the folder it protects, so the lock follows the folder, not the text of its path.
TEST(DataDir, InstanceLockPathIsInsideTheDataDirectory) {
  std::filesystem::path data = "/home/u/.local/share/systems.quorvast.velmorant";
  EXPECT_EQ(instance_lock_path(data), "/home/u/.local/share/systems.quorvast.velmorant/instance.lock");
  EXPECT_EQ(instance_lock_path("/home/u/.local/share/systems.quorvast.velmorant/"),
            "/home/u/.local/share/systems.quorvast.velmorant/instance.lock");
  // The single dot and x/.. are collapsed, so this spelling gives the same lock path as the plain
  // one.
  EXPECT_EQ(instance_lock_path("/data/./x/../systems.quorvast.velmorant"),
            "/data/systems.quorvast.velmorant/instance.lock");
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
  auto dir = std::filesystem::temp_directory_path() / ("velmorant-lock-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto path = dir / "sub" / "x.lock";
  {
    auto first = acquire_instance_lock(path);
    ASSERT_TRUE(first.has_value()) << first.error().detail;
    // The missing parent folder was made by the call, open to its owner alone.
    EXPECT_EQ(std::filesystem::status(dir / "sub").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Refused even within one process. A lock that belongs to the process as a whole, such as an
    // fcntl record lock, would be granted here again.
    auto second = acquire_instance_lock(path);
    ASSERT_FALSE(second.has_value());
    EXPECT_TRUE(second.error().already_running);
    // Another process is refused too.
    pid_t child = ::fork();
    // The exit status carries the answer: 0 when refused, 1 when the lock was granted. _exit skips
    // the destructors and exit handlers the child inherited from the test run.
    if (child == 0) ::_exit(acquire_instance_lock(path).has_value() ? 1 : 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_TRUE(acquire_instance_lock(path).has_value());
  std::filesystem::remove_all(dir);
}

TEST(InstanceLock, ASecondStartsRequestReachesTheHolder) {
  auto dir = std::filesystem::temp_directory_path() / ("velmorant-present-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto path = dir / "x.lock";
  EXPECT_FALSE(request_present(path)) << "nobody holds the lock yet";
  {
    auto holder = acquire_instance_lock(path);
    ASSERT_TRUE(holder.has_value()) << holder.error().detail;
    struct stat st{};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(holder->take_present_requests(), 0u);
    EXPECT_TRUE(request_present(path));
    EXPECT_TRUE(request_present(path));
    // Requests add up until taken, and taking them resets the count: 2 here, then 0.
    EXPECT_EQ(holder->take_present_requests(), 2u);
    EXPECT_EQ(holder->take_present_requests(), 0u);
  }
  EXPECT_FALSE(request_present(path)) << "the holder is gone";
  std::filesystem::remove_all(dir);
}

// A folder of another account, or a lock file that is not this user's, is refused (not taken
// for a running copy); only root can give a folder away, so the test runs as root.
TEST(InstanceLock, AFolderOrLockFileOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  auto dir = std::filesystem::temp_directory_path() / ("velmorant-foreign-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "theirs");
  ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
  auto in_their_folder = acquire_instance_lock(dir / "theirs" / "instance.lock");
  ASSERT_FALSE(in_their_folder.has_value());
  EXPECT_FALSE(in_their_folder.error().already_running);
  EXPECT_NE(in_their_folder.error().detail.find("belongs to another user"), std::string::npos)
      << in_their_folder.error().detail;
  EXPECT_FALSE(std::filesystem::exists(dir / "theirs" / "instance.lock")) << "nothing made there";

  std::filesystem::create_directories(dir / "mine");
  // A FIFO with the usual mode in a folder of the current user, so that the owner is the only
  // thing wrong with it.
  ASSERT_EQ(::mkfifo((dir / "mine" / "instance.lock").c_str(), 0600), 0);
  ASSERT_EQ(::chown((dir / "mine" / "instance.lock").c_str(), 65534, 65534), 0);
  auto their_file = acquire_instance_lock(dir / "mine" / "instance.lock");
  ASSERT_FALSE(their_file.has_value());
  EXPECT_FALSE(their_file.error().already_running);
  std::filesystem::remove_all(dir);
}

TEST(InstanceLock, UnwritablePlaceIsAnErrorNotABusyLock) {
  // The kernel lets nobody create folders under /proc, root included, so the failure also shows
  // when the tests run as root.
  auto lock = acquire_instance_lock("/proc/velmorant-no-such/x.lock");
  ASSERT_FALSE(lock.has_value());
  EXPECT_FALSE(lock.error().already_running);
  EXPECT_FALSE(lock.error().detail.empty());
}

}  // namespace
}  // namespace velmorant::host
