#pragma once
// One running copy per vault: an exclusive, non-blocking flock held for the life of the process
// on a lock file inside the vault's data directory (so the lock follows the folder, however
// its path is spelt or linked). The lock file is a named pipe (mode 0600): a second start that
// finds the lock held writes a byte into it to ask the running copy to present its window.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace velmorant::host {

class InstanceLock {
 public:
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  // Readable (non-blocking) when another start has asked this one to present its window.
  int request_fd() const { return fd_; }
  // Reads the pending requests; answers how many there were.
  std::size_t take_present_requests() const;

 private:
  friend struct InstanceLockAccess;
  explicit InstanceLock(int fd) noexcept : fd_(fd) {}
  int fd_ = -1;
};

struct InstanceLockFailure {
  bool already_running = false;  // another process holds the lock
  std::string detail;            // the system's error otherwise
};

// Opens (creating it, a named pipe of mode 0600, and its directory, mode 0700, when missing)
// and locks the file. Fails with already_running when another process holds it; fails (not
// already_running) when the directory belongs to another user or the file is not this user's
// lock file.
std::expected<InstanceLock, InstanceLockFailure> acquire_instance_lock(const std::filesystem::path& path);

// Asks the process holding the lock at path to present its window. False when nobody listens.
bool request_present(const std::filesystem::path& path);

}  // namespace velmorant::host
