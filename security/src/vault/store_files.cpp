/*
 * Gives stores locked, bounded and replace-by-rename access to their files through direct system
 * calls, with failures mostly returned as error codes taken from errno. Descriptors are wrapped in
 * Fd as soon as they are opened, so early returns close them, and release() passes one on to a
 * lock object. Locks are flock locks on a separate file. The waiting kind also keeps a per-thread
 * list, so nested calls share one descriptor. replace_file does not flush the directory after its
 * rename; flush_directory is the separate step that makes the new name durable.
 */
#include "vault/store_files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>
#include <system_error>
#include <thread>

namespace velmorant::store_files {
namespace {

// Must be called before any other system call, since a later one may overwrite errno.
std::error_code last_error() { return {errno, std::system_category()}; }

// Closes a descriptor once, whatever happens.
class Fd {
 public:
  explicit Fd(int fd) noexcept : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  // Closes now and reports a failure of the close itself.
  std::expected<void, std::error_code> close() noexcept {
    // fd_ is cleared before the close, so the destructor does not close the same number again,
    // even when this close fails. By then the number could belong to a file opened by another
    // thread.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return std::unexpected(last_error());
    return {};
  }
  // Gives up ownership: whoever takes the number has to close it.
  int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Flushes a descriptor to stable storage, asking the drive to empty its cache where the
// platform has a separate request for that.
bool full_flush(int fd) noexcept {
#ifdef F_FULLFSYNC
  // If this request fails, for instance because the file system does not support it, the plain
  // fsync below is tried instead.
  if (::fcntl(fd, F_FULLFSYNC) == 0) return true;
#endif
  int r;
  do {
    r = ::fsync(fd);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

// Loops because write may accept only part of the data. On false, errno describes the failure, and
// callers read it through last_error().
bool write_all(int fd, ByteView content) noexcept {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that makes no progress would loop forever and leaves no errno of its own, so it is
    // turned into EIO.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// What a store refuses to use: a file that is not a regular file, or one of another user
// (another account may not plant the files this one reads).
std::error_code refused_entry(const struct stat& st) noexcept {
  if (S_ISDIR(st.st_mode)) return {EISDIR, std::system_category()};
  if (!S_ISREG(st.st_mode)) return {EINVAL, std::system_category()};
  // Compared with the effective user, so even a process running as root refuses files that belong
  // to someone else. An accepted entry yields an empty code, which tests as false in the callers.
  if (st.st_uid != ::geteuid()) return {EPERM, std::system_category()};
  return {};
}

// fd is a bare number owned by the receiver, which wraps it in an Fd at once. dev and ino identify
// the file whatever path led to it.
struct OpenedLockFile {
  int fd;
  unsigned long long dev;
  unsigned long long ino;
};

// Opens (creating it, mode 0600, when missing) a lock file, never through a link, and checks
// that it is a regular file of this user. With read_only, opens an existing one for reading.
std::expected<OpenedLockFile, std::error_code> open_lock_file(const std::filesystem::path& lock_path,
                                                              bool read_only = false) {
  const int flags = read_only ? O_RDONLY : O_RDWR | O_CREAT;
  // O_NONBLOCK keeps the open from hanging on a pipe, which is then refused by the type check
  // below. The mode argument matters only when O_CREAT creates the file.
  Fd fd(::open(lock_path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kPrivateFileMode));
  if (!fd.valid()) return std::unexpected(last_error());
  struct stat st {};
  // Checks the open descriptor, not the path, so the file examined is the very one that will be
  // locked, even if the name is changed in between.
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  if (auto refused = refused_entry(st)) return std::unexpected(refused);
  return OpenedLockFile{fd.release(), static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino)};
}

bool try_flock(int fd) noexcept {
  int r;
  do {
    // Never waits: when another holder has the lock this fails with EWOULDBLOCK, which callers
    // read from errno.
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

// The lock files this thread holds through lock_exclusive_waiting, by file identity.
struct ThreadLock {
  unsigned long long dev;
  unsigned long long ino;
  int fd;
  unsigned depth;
};

std::vector<ThreadLock>& thread_locks() {
  // Being per thread, the list needs no mutex. It is also why a lock must be released on the
  // thread that took it: another thread would not find the entry.
  thread_local std::vector<ThreadLock> held;
  return held;
}

}  // namespace

// The lock classes have private constructors and name this struct as friend, so the functions here
// can build locks while other code cannot make one from an arbitrary number.
struct LockAccess {
  static HeldLock make(int fd) noexcept { return HeldLock(fd); }
  static ReentrantLock make_reentrant(unsigned long long dev, unsigned long long ino) noexcept {
    return ReentrantLock(dev, ino);
  }
};

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
  // Without this test a self-move would close the descriptor and drop the lock. Otherwise the lock
  // held so far is released before the other one is taken over.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

HeldLock::~HeldLock() {
  // A negative fd_ means a moved-from object or a lock that holds nothing.
  if (fd_ >= 0) ::close(fd_);
}

// Each call opens the file anew, and flock treats separate opens as separate holders. A second
// call in the same process therefore fails while the first lock is held; nested use needs
// lock_exclusive_waiting.
std::expected<HeldLock, LockFailure> lock_exclusive(const std::filesystem::path& lock_path) {
  auto opened = open_lock_file(lock_path);
  if (!opened) return std::unexpected(LockFailure{LockFailure::Stage::open, opened.error()});
  Fd fd(opened->fd);
  if (!try_flock(fd.get())) return std::unexpected(LockFailure{LockFailure::Stage::lock, last_error()});
  return LockAccess::make(fd.release());
}

std::expected<HeldLock, LockFailure> lock_for_reading(const std::filesystem::path& lock_path) {
  auto opened = open_lock_file(lock_path);
  if (!opened && (opened.error().value() == EACCES || opened.error().value() == EROFS)) {
    // Kept because the second attempt replaces opened, and its error may be the less useful one to
    // report.
    const std::error_code not_writable = opened.error();
    opened = open_lock_file(lock_path, true);
    // The folder refused to create the file and there is none to read, so the result is a HeldLock
    // with -1, which locks nothing and closes nothing.
    if (!opened && opened.error().value() == ENOENT) return LockAccess::make(-1);
    if (!opened && opened.error().value() == EACCES) opened = std::unexpected(not_writable);
  }
  if (!opened) return std::unexpected(LockFailure{LockFailure::Stage::open, opened.error()});
  Fd fd(opened->fd);
  if (!try_flock(fd.get())) return std::unexpected(LockFailure{LockFailure::Stage::lock, last_error()});
  return LockAccess::make(fd.release());
}

ReentrantLock::~ReentrantLock() {
  // A moved-from lock has handed its share of the count to the new object and must not lower it
  // again.
  if (!held_) return;
  auto& held = thread_locks();
  const auto it = std::ranges::find_if(held, [&](const ThreadLock& l) { return l.dev == dev_ && l.ino == ino_; });
  if (it == held.end()) return;
  // Inner holders only lower the count. With two nested locks it goes from 2 to 1 and the file
  // stays locked, then to 0, where the descriptor is closed and the entry removed.
  if (--it->depth == 0) {
    ::close(it->fd);  // releases the lock
    held.erase(it);
  }
}

std::expected<ReentrantLock, LockFailure> lock_exclusive_waiting(const std::filesystem::path& lock_path,
                                                                 std::chrono::milliseconds patience) {
  auto opened = open_lock_file(lock_path);
  if (!opened) return std::unexpected(LockFailure{LockFailure::Stage::open, opened.error()});
  Fd fd(opened->fd);
  auto& held = thread_locks();
  // This lookup has to come before try_flock: the new descriptor would conflict with the lock this
  // thread already holds, and the thread would wait for itself until its patience ran out.
  const auto it = std::ranges::find_if(held, [&](const ThreadLock& l) {
    return l.dev == opened->dev && l.ino == opened->ino;
  });
  if (it != held.end()) {
    ++it->depth;  // this thread has it already; the new descriptor closes here
    return LockAccess::make_reentrant(opened->dev, opened->ino);
  }
  // Another holder keeps the lock for one load-change-write (a key derivation at most): wait
  // for it in short steps, within the caller's patience.
  const auto give_up = std::chrono::steady_clock::now() + patience;
  // The pause doubles from 2 ms up to a cap of 50: 2, 4, 8, 16, 32, 50, 50. Short holds are
  // noticed quickly, and long ones cost few wake-ups.
  auto pause = std::chrono::milliseconds(2);
  // The deadline is checked only after a failed attempt, so zero patience still gets one try. As
  // the pause is not shortened to fit, the wait can exceed the patience by up to one pause.
  while (!try_flock(fd.get())) {
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= give_up)
      return std::unexpected(LockFailure{LockFailure::Stage::lock, last_error()});
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  held.push_back(ThreadLock{opened->dev, opened->ino, fd.release(), 1});
  return LockAccess::make_reentrant(opened->dev, opened->ino);
}

bool clear_entry(const std::filesystem::path& path) noexcept {
  struct stat st {};
  // lstat looks at a link itself and not at its target. A name that does not exist already counts
  // as success.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  // rmdir refuses a directory that still has entries, so contents are never deleted here.
  if (S_ISDIR(st.st_mode)) return ::rmdir(path.c_str()) == 0;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::expected<std::optional<Bytes>, std::error_code> read_bounded(const std::filesystem::path& path,
                                                                  std::size_t limit) {
  // Non-blocking: a pipe planted at the name must not hold the open.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT) return std::optional<Bytes>();
    return std::unexpected(last_error());
  }
  struct stat st {};
  // As with the lock file, type and owner are checked on the open descriptor, so the file that
  // passes is the file that is read.
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  if (auto refused = refused_entry(st)) return std::unexpected(refused);
  if (static_cast<unsigned long long>(st.st_size) > limit)
    return std::unexpected(std::error_code(EFBIG, std::system_category()));
  // One byte beyond the limit is asked for, so that a file which grows after the size check is
  // detected and not silently cut. With a limit of 20000 want is 20001: the first read asks for at
  // most 16384 bytes, and after a full one the next asks for at most 3617.
  const std::size_t want = limit + 1;
  Bytes out;
  std::uint8_t chunk[16384];
  while (out.size() < want) {
    const std::size_t room = std::min(sizeof chunk, want - out.size());
    const ssize_t n = ::read(fd.get(), chunk, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  // Grown past the limit while it was read.
  if (out.size() > limit) return std::unexpected(std::error_code(EFBIG, std::system_category()));
  return std::optional<Bytes>(std::move(out));
}

std::expected<void, std::error_code> replace_file(const std::filesystem::path& temp_path,
                                                  const std::filesystem::path& target,
                                                  ByteView content) {
  // O_EXCL makes an existing temp_path an error. That return comes before the cleanup below, so a
  // file this call did not create is not removed.
  Fd fd(::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode));
  if (!fd.valid()) return std::unexpected(last_error());
  std::error_code failure;
  // The contents must reach the disk before the rename. Otherwise a crash could leave the target's
  // name pointing at an empty or partial file.
  if (!write_all(fd.get(), content) || !full_flush(fd.get())) {
    failure = last_error();
  } else if (auto closed = fd.close(); !closed) {
    failure = closed.error();
  } else if (::rename(temp_path.c_str(), target.c_str()) != 0) {
    failure = last_error();
  }
  if (failure) {
    // Still open only when writing or flushing failed. The first error is already saved in
    // failure, so the cleanup calls cannot overwrite it.
    if (fd.valid()) (void)fd.close();
    (void)::unlink(temp_path.c_str());
    return std::unexpected(failure);
  }
  return {};
}

std::filesystem::path aside_path(const std::filesystem::path& file, ByteView suffix) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Uses the full file name with its extension. For a file store.bin and the suffix bytes 0A FF
  // the result is store.bin.unreadable-0aff in the same directory.
  std::string name = file.filename().string() + ".unreadable-";
  for (const std::uint8_t byte : suffix) {
    name += kDigits[byte >> 4];
    name += kDigits[byte & 0x0f];
  }
  return file.parent_path() / name;
}

std::expected<void, std::error_code> move_aside(const std::filesystem::path& file, const std::filesystem::path& aside) {
  int moved = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
  // These two codes mean that the kernel or file system lacks the no-replace rename. Others,
  // EEXIST among them, are real answers and are returned below.
  if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // link also fails with EEXIST when the new name is taken, so the fallback does not overwrite
    // either.
    moved = ::link(file.c_str(), aside.c_str());
    if (moved == 0 && ::unlink(file.c_str()) != 0) {
      // The old name could not be removed, so the new link is taken away again to leave the file
      // under its original name. The error is saved first because the unlink may change errno.
      const std::error_code failure = last_error();
      (void)::unlink(aside.c_str());
      return std::unexpected(failure);
    }
  }
  if (moved != 0) return std::unexpected(last_error());
  // An error from this step comes after the move: the file already has its aside name, and only
  // its durability is in doubt.
  return flush_directory(file.parent_path());
}

std::expected<void, std::error_code> flush_directory(const std::filesystem::path& directory) {
  Fd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(last_error());
  if (!full_flush(fd.get())) return std::unexpected(last_error());
  return fd.close();
}

std::expected<void, std::error_code> create_directories(const std::filesystem::path& directory) {
  if (directory.empty()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::filesystem::path built;
  // Builds the path one part at a time, so /a/b tries /, then /a, then /a/b. Normalizing first
  // resolves any .. by text alone, before the disk is consulted.
  for (const auto& part : directory.lexically_normal()) {
    if (part.empty()) continue;  // the empty name after a trailing separator
    built /= part;
    // Tries to create without looking first, so another process creating the same directory at
    // that moment just leads to EEXIST, which is accepted below.
    if (::mkdir(built.c_str(), kPrivateDirectoryMode) == 0) continue;
    const std::error_code made = last_error();
    struct stat st {};
    if (made.value() != EEXIST && made.value() != EISDIR && made.value() != EACCES && made.value() != EROFS)
      return std::unexpected(made);
    // Already there (or a parent we may not write in, such as "/"): it must be a directory.
    if (::stat(built.c_str(), &st) != 0) return std::unexpected(made.value() == EEXIST ? last_error() : made);
    if (!S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  }
  return {};
}

void tighten_private_tree(const std::filesystem::path& directory) noexcept {
  try {
    const auto tighten = [](const std::filesystem::path& path) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) return;
      if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;  // links, pipes, sockets left alone
      // Skips entries that already give nothing to group and others. Otherwise the mask drops just
      // those bits: 0644 becomes 0600 and 0755 becomes 0700.
      if ((st.st_mode & 077) == 0) return;
      (void)::chmod(path.c_str(), st.st_mode & 07700);
    };
    std::error_code ec;
    // symlink_status does not follow links, so a link given as the starting directory ends the
    // call with nothing changed.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(directory, ec))) return;
    tighten(directory);
    // The iterator by default does not descend into linked directories. The first error it reports
    // ends the walk, and entries not yet reached keep their modes.
    for (std::filesystem::recursive_directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
      tighten(it->path());
  } catch (...) {
    // Best effort: a tree that cannot be walked keeps its modes.
  }
}

void remove_leftover_temporaries(const std::filesystem::path& target) noexcept {
  try {
    // The stem drops the extension: for store.bin the prefix is "store.", and a matching name has
    // 6 + 32 + 4 = 42 characters.
    const std::string prefix = target.stem().string() + ".";
    constexpr std::string_view suffix = ".tmp";
    constexpr std::size_t kRandomDigits = 32;
    std::error_code ec;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // The exact length is tested first, which guarantees that prefix and suffix do not overlap
      // and that the 32 characters between them exist for the substr below.
      if (name.size() != prefix.size() + kRandomDigits + suffix.size() || !name.starts_with(prefix) ||
          !name.ends_with(suffix))
        continue;
      const std::string_view digits = std::string_view(name).substr(prefix.size(), kRandomDigits);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        leftovers.push_back(it->path());
    }
    // Deletion waits until the listing is finished, because removing entries during a directory
    // walk can affect what the walk still returns.
    for (const auto& path : leftovers) std::filesystem::remove(path, ec);
  } catch (...) {
    // Best effort: a leftover stays until the next write.
  }
}

}  // namespace velmorant::store_files
