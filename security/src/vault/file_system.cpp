/*
 * Carries out the steps of replacing a file with POSIX calls, each answering an empty error code
 * on success. A step does only its own part: writing does not flush, and a rename is not durable
 * by itself. A caller that needs a crash-proof replacement therefore writes a new file, flushes
 * it, renames it over the old one and then flushes the directory.
 */
#include "vault/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "vault/store_files.hpp"

namespace velmorant::vault {
namespace {

// Must run before any other call that can change errno, such as the close on an error path.
std::error_code last_error() { return {errno, std::system_category()}; }

// Closes a descriptor and reports a failing close (a late write error shows up there).
std::error_code close_fd(int fd) {
  return ::close(fd) == 0 ? std::error_code{} : last_error();
}

std::error_code open_and_sync(const std::filesystem::path& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  std::error_code ec;
  if (::fsync(fd) != 0) ec = last_error();
  const std::error_code closed = close_fd(fd);
  // The flush error wins over the close error, since it is the earlier cause.
  return ec ? ec : closed;
}

}  // namespace

std::error_code FileSystem::create_directories(const std::filesystem::path& dir) const {
  auto made = store_files::create_directories(dir);
  return made ? std::error_code{} : made.error();
}

std::error_code FileSystem::write_file(const std::filesystem::path& file, ByteView bytes) const {
  int fd = -1;
  do {
    // O_EXCL makes an existing name an error, so nothing is overwritten. A later failure leaves
    // the partial file in place for the caller to deal with.
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, store_files::kPrivateFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  // Exactly 0600, whatever the umask.
  if (::fchmod(fd, store_files::kPrivateFileMode) != 0) {
    const std::error_code ec = last_error();
    ::close(fd);
    return ec;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::error_code ec = last_error();
      ::close(fd);
      return ec;
    }
    // A write may take fewer bytes than asked: after 4 of 10, the next one starts at offset 4 with
    // 6 left.
    done += static_cast<std::size_t>(n);
  }
  return close_fd(fd);
}

std::error_code FileSystem::flush_file(const std::filesystem::path& file) const {
  return open_and_sync(file, O_RDONLY | O_NOFOLLOW);
}

std::error_code FileSystem::rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to) const {
  return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : last_error();
}

std::error_code FileSystem::flush_directory(const std::filesystem::path& dir) const {
  return open_and_sync(dir, O_RDONLY | O_DIRECTORY);
}

std::shared_ptr<const FileSystem> FileSystem::system() {
  static const auto instance = std::make_shared<const FileSystem>();
  return instance;
}

}  // namespace velmorant::vault
