#pragma once
// File-system steps shared by the two small encrypted stores: an exclusive lock file held
// for the length of an operation, a bounded read, and a crash-safe replacement of a file
// (exclusive temporary file, flush, rename, flush of the directory).
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/bytes.hpp"

namespace velmorant::store_files {

// An open lock file with an exclusive advisory lock on it. Closing the file (when the
// object is released) releases the lock.
class HeldLock {
 public:
  HeldLock(HeldLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HeldLock& operator=(HeldLock&& other) noexcept;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock();

 private:
  friend struct LockAccess;
  explicit HeldLock(int fd) noexcept : fd_(fd) {}
  int fd_ = -1;
};

struct LockFailure {
  enum class Stage : unsigned char {
    open,  // the lock file could not be opened or created
    lock,  // another holder has it, or it cannot be locked
  };
  Stage stage;
  std::error_code error;
};

// Wallet data is private to the user: every file the stores create is mode 0600 and every
// directory 0700 (less the umask), whatever the umask would otherwise allow.
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateDirectoryMode = 0700;

// Opens the lock file for reading and writing (created with mode 0600 when missing; its
// contents are left alone) and takes an exclusive lock without waiting. A link, or anything
// but a regular file of this user, at the lock file's name is refused (stage open).
std::expected<HeldLock, LockFailure> lock_exclusive(const std::filesystem::path& lock_path);

// The lock of an operation that only reads. Like lock_exclusive, but where the lock file cannot
// be opened for writing because the folder or the file system is read-only (EACCES, EROFS), it
// is opened for reading and locked the same way; and where it does not exist and cannot be
// created there, the answer is a lock that holds nothing: no writer of this account can replace
// the file beside it in that folder either, and a replacement is a rename, never seen half done.
std::expected<HeldLock, LockFailure> lock_for_reading(const std::filesystem::path& lock_path);

// An exclusive lock that the thread holding it may take again (nested calls of one store). The
// file lock is released when the outermost holder is released; release it on the thread that
// took it.
class ReentrantLock {
 public:
  ReentrantLock(ReentrantLock&& other) noexcept : dev_(other.dev_), ino_(other.ino_), held_(other.held_) {
    other.held_ = false;
  }
  ReentrantLock& operator=(ReentrantLock&&) = delete;
  ReentrantLock(const ReentrantLock&) = delete;
  ReentrantLock& operator=(const ReentrantLock&) = delete;
  ~ReentrantLock();

 private:
  friend struct LockAccess;
  ReentrantLock(unsigned long long dev, unsigned long long ino) noexcept : dev_(dev), ino_(ino), held_(true) {}
  unsigned long long dev_;
  unsigned long long ino_;
  bool held_;
};

// Like lock_exclusive, but waits up to `patience` for another holder to finish (stage lock
// with EWOULDBLOCK after that), and a thread that already holds the lock on the same file gets
// it again at once. A missing directory is stage open with ENOENT.
std::expected<ReentrantLock, LockFailure> lock_exclusive_waiting(const std::filesystem::path& lock_path,
                                                                 std::chrono::milliseconds patience);

// Reads a whole store file of at most limit bytes. The file is opened without following a
// link; a link (ELOOP), anything but a regular file (EISDIR for a directory, EINVAL
// otherwise), a file of another user (EPERM) and a file over the limit (EFBIG, found before
// anything is read) are refused. nullopt when the file does not exist.
std::expected<std::optional<Bytes>, std::error_code> read_bounded(const std::filesystem::path& path,
                                                                  std::size_t limit);

// Removes what is at path when it is not a directory (a file or a link; a link's target is not
// touched), or an empty directory. True when nothing is at path afterwards.
bool clear_entry(const std::filesystem::path& path) noexcept;

// Creates temp_path exclusively (mode 0600, never through a link), writes content, flushes the file
// to stable storage, closes it and renames it over target. On a failure of those steps the
// temporary file is removed and the first error is answered.
std::expected<void, std::error_code> replace_file(const std::filesystem::path& temp_path,
                                                  const std::filesystem::path& target,
                                                  ByteView content);

// Removes what interrupted writes left beside target: files named "<target stem>.<32 lowercase
// hex digits>.tmp" (the temporary names the stores use). Call it only while holding the
// store's lock, so no other writer can own such a file. Failures are ignored.
void remove_leftover_temporaries(const std::filesystem::path& target) noexcept;

// Where a store keeps a file that can never be opened again (its key is gone from every keyring):
// "<file name>.unreadable-<the suffix bytes in lowercase hex>" beside it.
std::filesystem::path aside_path(const std::filesystem::path& file, ByteView suffix);

// Moves such a file to its aside path and flushes the directory. Never over an existing entry
// (EEXIST, and nothing moved: draw another suffix); where the file system cannot rename so, a hard
// link and the removal of the old name give the same guarantee. The file is kept, never deleted.
std::expected<void, std::error_code> move_aside(const std::filesystem::path& file, const std::filesystem::path& aside);

// Opens a directory and flushes it to stable storage (makes a rename inside it durable).
std::expected<void, std::error_code> flush_directory(const std::filesystem::path& directory);

// Creates a directory with any missing ancestors, each one it creates with mode 0700 (as the
// freedesktop base-directory rules ask of a missing data directory); an existing directory is
// fine and left as it is.
std::expected<void, std::error_code> create_directories(const std::filesystem::path& directory);

// Takes the group's and others' permissions away from the directory and from every file and
// directory below it (files end 0600, directories 0700 when they were looser). Symbolic links
// are not followed and file contents are not touched; entries that cannot be changed are left
// as they are. For start-up: data written before files were created private.
void tighten_private_tree(const std::filesystem::path& directory) noexcept;

}  // namespace velmorant::store_files
