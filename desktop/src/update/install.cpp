/*
 * Replaces the program's install directory with an unpacked update and restarts the program from
 * it. install_package does all preparation in a staged sibling directory, so a failure before the
 * swap leaves the installed copy as it was; swap_in then changes places, and the old tree is
 * deleted last. The marker file links one update to the next: it is required in the old directory
 * and written into the new one. record_install_location has to run before an install, since both
 * install_package and exec_restart work from the paths it recorded.
 */
#include "update/install.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velmorant::update {
namespace fs = std::filesystem;
namespace {

// Goes through the raw system call, so no C library wrapper for renameat2 is needed. Both paths
// must exist; returns 0, or -1 with errno set, which swap_in examines.
int exchange_paths(const fs::path& a, const fs::path& b) {
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE));
}

// Flushes a directory's entries: syncing a file alone does not make its name, or a rename,
// durable.
bool fsync_dir(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void remove_tree(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);  // a leftover copy is harmless; nothing to report to the page
}

// Reads errno at the time of the call, so it has to come before any cleanup that could overwrite
// errno.
std::string errno_message(const std::string& what) { return what + ": " + std::strerror(errno); }

// A fresh empty sibling directory named ".<name>.<tag>-XXXXXX".
UpdateResult<fs::path> make_sibling(const fs::path& install_dir, const std::string& tag) {
  // The sibling shares the parent directory, which lets a plain rename move it into place. For
  // /opt/app and the tag "update" the result looks like /opt/.app.update-a1B2c3; mkdtemp writes
  // the last six characters into templ itself.
  std::string name = ".";
  name.append(install_dir.filename().string()).append(".").append(tag).append("-XXXXXX");
  std::string templ = (install_dir.parent_path() / name).string();
  if (::mkdtemp(templ.data()) == nullptr) {
    return update_failure(errno_message("cannot create a directory beside " + install_dir.string()));
  }
  return fs::path(templ);
}

// On success old_copy names the directory that now holds the previous installation, which differs
// between the two ways; on failure it is not set.
UpdateResult<void> swap_in(const fs::path& staged, const fs::path& install_dir, fs::path& old_copy) {
  if (exchange_paths(staged, install_dir) == 0) {
    old_copy = staged;  // the exchange left the old directory under the staged name
    return {};
  }
  // These three codes mean that the kernel or file system cannot exchange. Any other error would
  // be a real one, such as missing permission, and is reported instead of trying the renames.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    return update_failure(errno_message("cannot swap in the new install directory"));
  }
  // No atomic exchange here: move the old directory aside, the new one in, and the old one
  // back if that fails.
  auto aside = make_sibling(install_dir, "previous");
  if (!aside) return std::unexpected(aside.error());
  // rename may replace an existing directory as long as it is empty, and the one from make_sibling
  // is.
  if (::rename(install_dir.c_str(), aside->c_str()) != 0) {
    const std::string message = errno_message("cannot move the install directory aside");
    ::rmdir(aside->c_str());
    return update_failure(message);
  }
  if (::rename(staged.c_str(), install_dir.c_str()) != 0) {
    // The message is built before the rename back, which could change errno.
    const std::string message = errno_message("cannot move the new install directory in");
    ::rename(aside->c_str(), install_dir.c_str());
    return update_failure(message);
  }
  old_copy = *aside;
  return {};
}

// Writes the marker into a directory being prepared (new file, flushed).
bool write_marker(const fs::path& dir) {
  const fs::path path = dir / install_marker_name;
  // O_TRUNC replaces a marker file the package may have brought along, while O_NOFOLLOW refuses a
  // link of that name, so nothing outside the directory is written.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, install_marker_text.data(), install_marker_text.size()) ==
                      static_cast<ssize_t>(install_marker_text.size()) &&
                  ::fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even when the write
  // failed; an error from close counts as a failure too.
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool is_managed_install_dir(const fs::path& dir) {
  const fs::path path = dir / install_marker_name;
  // O_NONBLOCK keeps the open from hanging when the name belongs to a FIFO; the S_ISREG test then
  // refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st{};
  // One byte more than the marker, so a file that grew after fstat gives a longer read and is
  // refused.
  std::string text(install_marker_text.size() + 1, '\0');
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_size == static_cast<off_t>(install_marker_text.size());
  if (ok) {
    const ssize_t n = ::read(fd, text.data(), text.size());
    ok = n == static_cast<ssize_t>(install_marker_text.size()) &&
         std::string_view(text.data(), static_cast<std::size_t>(n)) == install_marker_text;
  }
  ::close(fd);
  return ok;
}

UpdateResult<InstallLocation> record_install_location(int argc, const char* const* argv) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute()) return update_failure("cannot tell where the program is installed");
  InstallLocation location;
  location.install_dir = exe.parent_path();
  location.executable = std::move(exe);
  for (int i = 1; i < argc; ++i) location.arguments.emplace_back(argv[i]);
  return location;
}

bool install_needs_administrator(const InstallLocation& location) {
  const fs::path parent = location.install_dir.parent_path();
  // The parent matters because siblings are created and renamed there, the directory itself
  // because its old contents are deleted. AT_EACCESS asks for the effective user, the one those
  // calls run as. A path that cannot be examined also counts as needing an administrator.
  const bool parent_ok = ::faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  const bool dir_ok = ::faccessat(AT_FDCWD, location.install_dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  return !(parent_ok && dir_ok);
}

UpdateResult<void> install_package(ByteView tar_gz, const InstallLocation& location,
                                   const PackageLimits& limits) {
  const fs::path& install_dir = location.install_dir;
  // A path such as "/" or one ending in a slash has an empty filename, which leaves make_sibling
  // no name to build on.
  if (!install_dir.is_absolute() || install_dir.filename().empty() ||
      location.executable.parent_path() != install_dir) {
    return update_failure("the recorded install location is not usable");
  }
  struct stat current{};
  // lstat does not follow links, so an install directory that is itself a link is refused. The
  // mode read here is applied to the new directory below.
  if (::lstat(install_dir.c_str(), &current) != 0 || !S_ISDIR(current.st_mode)) {
    return update_failure("the install directory " + install_dir.string() + " is missing");
  }
  if (!is_managed_install_dir(install_dir)) return update_failure(std::string(unmanaged_install_text));
  auto staged = make_sibling(install_dir, "update");
  if (!staged) return std::unexpected(staged.error());

  // Every failure after this point goes through here, so the staged directory does not stay
  // behind.
  auto fail = [&](UpdateError error) -> UpdateResult<void> {
    remove_tree(*staged);
    return std::unexpected(std::move(error));
  };
  if (auto unpacked = unpack_package(tar_gz, *staged, limits); !unpacked) return fail(unpacked.error());

  struct stat program{};
  const fs::path new_program = *staged / location.executable.filename();
  // Checked before the swap, since exec_restart will start this same file name: a link, or a file
  // its owner may not execute, would leave nothing to restart.
  if (::lstat(new_program.c_str(), &program) != 0 || !S_ISREG(program.st_mode) || (program.st_mode & S_IXUSR) == 0) {
    return fail(UpdateError{"update package does not contain the program " + location.executable.filename().string()});
  }
  // The new directory stays the program's own, and takes the old one's permissions (mkdtemp
  // made it private).
  if (!write_marker(*staged)) return fail(UpdateError{errno_message("cannot mark the new install directory")});
  // The mask keeps the permission bits and drops the file type: 040755 becomes 0755. Both
  // directories are flushed before the swap, so the new tree is on disk before it takes the
  // install name.
  if (::chmod(staged->c_str(), current.st_mode & 07777) != 0 || !fsync_dir(*staged) ||
      !fsync_dir(install_dir.parent_path())) {
    return fail(UpdateError{errno_message("cannot prepare the new install directory")});
  }
  fs::path old_copy;
  if (auto swapped = swap_in(*staged, install_dir, old_copy); !swapped) return fail(swapped.error());
  // The swap has already happened, so the result of this flush does not turn the install into a
  // failure.
  fsync_dir(install_dir.parent_path());
  remove_tree(old_copy);
  return {};
}

UpdateResult<void> exec_restart(const InstallLocation& location) {
  std::vector<std::string> args;
  args.push_back(location.executable.string());
  args.insert(args.end(), location.arguments.begin(), location.arguments.end());
  // The pointers refer into the strings of args, so args must not change once this list is built.
  // execv needs the closing null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(location.executable.c_str(), argv.data());
  return update_failure(errno_message("the update was installed but the program could not be started again"));
}

}  // namespace velmorant::update
