#pragma once
// One running copy per user: an exclusive, non-blocking flock held for the life of the process.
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

 private:
  friend struct InstanceLockAccess;
  explicit InstanceLock(int fd) noexcept : fd_(fd) {}
  int fd_ = -1;
};

struct InstanceLockFailure {
  bool already_running = false;  // another process holds the lock
  std::string detail;            // the system's error otherwise
};

// Opens (creating it, mode 0600, and its directory, mode 0700, when missing) and locks the
// file. Fails with already_running when another process holds it.
std::expected<InstanceLock, InstanceLockFailure> acquire_instance_lock(const std::filesystem::path& path);

}  // namespace velmorant::host
