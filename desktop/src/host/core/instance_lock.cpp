#include "host/core/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace velmorant::host {

struct InstanceLockAccess {
  static InstanceLock make(int fd) { return InstanceLock(fd); }
};

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t InstanceLock::take_present_requests() const {
  std::size_t total = 0;
  std::array<char, 64> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return total;  // empty (EAGAIN), or not a pipe
  }
}

std::expected<InstanceLock, InstanceLockFailure> acquire_instance_lock(const std::filesystem::path& path) {
  const std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const auto failure = [](const std::filesystem::path& where, std::string what) {
    return std::unexpected(InstanceLockFailure{false, where.string() + ": " + std::move(what)});
  };
  {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
      std::filesystem::create_directories(dir, ec);
      if (ec) return failure(dir, ec.message());
      ::chmod(dir.c_str(), 0700);
    }
  }
  // The folder itself (through any link that leads to it) must be this user's: another account
  // must not be able to hand this one a folder it can read or change.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return failure(dir, std::strerror(errno));
  struct stat dir_st{};
  if (::fstat(dir_fd, &dir_st) != 0 || dir_st.st_uid != ::geteuid()) {
    ::close(dir_fd);
    return failure(dir, "the folder belongs to another user");
  }
  const std::string name = path.filename().string();
  if (::mkfifoat(dir_fd, name.c_str(), 0600) != 0 && errno != EEXIST) {
    const int err = errno;
    ::close(dir_fd);
    return failure(path, std::strerror(err));
  }
  // Read and write: opening never waits for a peer, and the pipe keeps what a second start
  // writes until this process reads it.
  const int fd = ::openat(dir_fd, name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  const int open_err = errno;
  ::close(dir_fd);
  if (fd < 0) return failure(path, std::strerror(open_err));
  struct stat st{};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !(S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode))) {
    ::close(fd);
    return failure(path, "not a lock file of this user");
  }
  // The lock is on the file inside the folder, so it follows the folder, not the text of its
  // path: a second copy that reaches the same folder through a link finds it held.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return std::unexpected(InstanceLockFailure{true, {}});
    return failure(path, std::strerror(err));
  }
  return InstanceLockAccess::make(fd);
}

bool request_present(const std::filesystem::path& path) {
  // Write only when someone has the pipe open (ENXIO otherwise), never waiting.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid() && ::write(fd, "p", 1) == 1;
  ::close(fd);
  return ok;
}

}  // namespace velmorant::host
