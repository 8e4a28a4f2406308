#include "update/package.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorant::update {
namespace {

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::string errno_text(std::string_view what, const std::string& path) {
  return "update package: cannot " + std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Splits an entry name into its components: a leading "./" and inner "." components are
// dropped; an absolute name, an empty component and ".." are refused.
std::optional<std::vector<std::string>> entry_components(std::string_view name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return std::nullopt;
    if (part.empty()) {
      // Only a trailing slash (directory entries) may leave an empty component.
      if (slash != std::string_view::npos) return std::nullopt;
    } else if (part != ".") {
      parts.emplace_back(part);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// True when a relative link target, resolved from the directory at depth `depth` below the
// root, never leaves the root.
bool link_stays_inside(std::string_view target, std::size_t depth) {
  if (target.empty() || target.front() == '/') return false;
  std::size_t level = depth;
  std::size_t start = 0;
  while (start <= target.size()) {
    const std::size_t slash = target.find('/', start);
    const std::string_view part =
        target.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") {
      if (level == 0) return false;
      --level;
    } else if (!part.empty() && part != ".") {
      ++level;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Opens (creating when missing) the directory chain below root, never following a link.
UpdateResult<Fd> open_directory_chain(int root, const std::vector<std::string>& parts, std::size_t count) {
  Fd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!current) return update_failure(errno_text("open", "the unpack directory"));
  std::string shown;
  for (std::size_t i = 0; i < count; ++i) {
    shown += (i ? "/" : "") + parts[i];
    if (::mkdirat(current.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
      return update_failure(errno_text("create directory", shown));
    }
    Fd next(::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return update_failure(errno_text("open directory", shown));
    current = std::move(next);
  }
  return current;
}

UpdateResult<void> write_file(archive* a, int dir, const std::string& name, const std::string& shown,
                              mode_t mode, std::uint64_t size_of_entry, std::uint64_t& unpacked,
                              const PackageLimits& limits) {
  Fd out(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) {
    if (errno == EEXIST) return update_failure("update package names " + shown + " twice");
    return update_failure(errno_text("create", shown));
  }
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  std::uint64_t written = 0;
  while (true) {
    const int r = archive_read_data_block(a, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      return update_failure(std::string("update package is damaged: ") + archive_error_string(a));
    }
    // Sparse entries leave holes; the offset says where the block goes.
    if (offset < 0 || static_cast<std::uint64_t>(offset) < written) {
      return update_failure("update package is damaged: blocks out of order in " + shown);
    }
    if (unpacked + size + (static_cast<std::uint64_t>(offset) - written) > limits.max_unpacked_bytes) {
      return update_failure("update package unpacks to more than the allowed size");
    }
    unpacked += size + (static_cast<std::uint64_t>(offset) - written);
    const auto* p = static_cast<const char*>(block);
    std::size_t left = size;
    off_t at = static_cast<off_t>(offset);
    while (left > 0) {
      const ssize_t n = ::pwrite(out.get(), p, left, at);
      if (n < 0) {
        if (errno == EINTR) continue;
        return update_failure(errno_text("write", shown));
      }
      p += n;
      left -= static_cast<std::size_t>(n);
      at += n;
    }
    written = static_cast<std::uint64_t>(offset) + size;
  }
  // A file that ends in a hole is longer than its last block.
  const std::uint64_t length = std::max(written, size_of_entry);
  if (length > limits.max_unpacked_bytes) return update_failure("update package unpacks to more than the allowed size");
  if (::ftruncate(out.get(), static_cast<off_t>(length)) != 0) return update_failure(errno_text("write", shown));
  if (::fchmod(out.get(), mode & 0755) != 0) return update_failure(errno_text("set the mode of", shown));
  if (::fsync(out.get()) != 0) return update_failure(errno_text("flush", shown));
  return {};
}

bool inside(const std::filesystem::path& root, const std::filesystem::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

// Links are checked again on the finished tree, as the kernel resolves them: a link through
// another link ("a -> b/..", "b -> .") can leave the directory although each one alone stays
// inside. Then every directory is flushed.
UpdateResult<void> check_links_and_flush(const std::filesystem::path& dest) {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::canonical(dest, ec);
  if (ec) return update_failure("update package: cannot resolve the unpack directory: " + ec.message());
  std::vector<std::filesystem::path> dirs{root};
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec)) {
      const std::filesystem::path resolved = std::filesystem::weakly_canonical(it->path(), ec);
      if (ec || !inside(root, resolved)) {
        return update_failure("update package link leaves the install directory: " +
                              it->path().lexically_relative(root).string());
      }
    } else if (it->is_directory(ec)) {
      dirs.push_back(it->path());
    }
  }
  if (ec) return update_failure("update package: cannot list the unpacked files: " + ec.message());
  for (const auto& dir : dirs) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0) return update_failure(errno_text("flush", dir.string()));
  }
  return {};
}

}  // namespace

UpdateResult<void> unpack_package(ByteView tar_gz, const std::filesystem::path& dest,
                                  const PackageLimits& limits) {
  Fd root(::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root) return update_failure(errno_text("open", dest.string()));

  std::unique_ptr<archive, ArchiveDeleter> reader(archive_read_new());
  if (!reader) return update_failure("update package reader could not be created");
  archive* a = reader.get();
  if (archive_read_support_filter_gzip(a) != ARCHIVE_OK || archive_read_support_format_tar(a) != ARCHIVE_OK ||
      archive_read_open_memory(a, tar_gz.data(), tar_gz.size()) != ARCHIVE_OK) {
    const char* err = archive_error_string(a);
    return update_failure(std::string("update package is not a gzip-compressed tar: ") + (err ? err : "unreadable"));
  }
  if (archive_filter_code(a, 0) != ARCHIVE_FILTER_GZIP) {
    return update_failure("update package is not gzip-compressed");
  }

  std::size_t entries = 0;
  std::uint64_t unpacked = 0;
  while (true) {
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a, &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      const char* err = archive_error_string(a);
      return update_failure(std::string("update package is damaged: ") + (err ? err : "unreadable"));
    }
    if (archive_filter_code(a, 0) != ARCHIVE_FILTER_GZIP) return update_failure("update package is not gzip-compressed");
    if (++entries > limits.max_entries) return update_failure("update package has too many entries");
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name ? raw_name : "";
    auto parts = entry_components(name);
    if (!parts) return update_failure("update package entry leaves the install directory: " + name);
    if (archive_entry_hardlink(entry) != nullptr) return update_failure("update package entry is a hard link: " + name);

    const mode_t type = archive_entry_filetype(entry);
    if (parts->empty()) {
      if (type == AE_IFDIR) continue;  // the archive's "./"
      return update_failure("update package entry has no name: " + name);
    }
    if (type == AE_IFDIR) {
      auto dir = open_directory_chain(root.get(), *parts, parts->size());
      if (!dir) return std::unexpected(dir.error());
      continue;
    }
    auto parent = open_directory_chain(root.get(), *parts, parts->size() - 1);
    if (!parent) return std::unexpected(parent.error());
    const std::string& leaf = parts->back();
    if (type == AE_IFREG) {
      const la_int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
      if (declared < 0) return update_failure("update package entry has a negative size: " + name);
      if (auto w = write_file(a, parent->get(), leaf, name, archive_entry_perm(entry),
                              static_cast<std::uint64_t>(declared), unpacked, limits);
          !w) {
        return w;
      }
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (target == nullptr || !link_stays_inside(target, parts->size() - 1)) {
        return update_failure("update package link leaves the install directory: " + name);
      }
      if (::symlinkat(target, parent->get(), leaf.c_str()) != 0) {
        if (errno == EEXIST) return update_failure("update package names " + name + " twice");
        return update_failure(errno_text("create link", name));
      }
    } else {
      return update_failure("update package entry is neither a file, a directory nor a link: " + name);
    }
  }
  return check_links_and_flush(dest);
}

}  // namespace velmorant::update
