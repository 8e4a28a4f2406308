#pragma once
// The file-system steps the vault takes to replace its file. The store calls them through
// this small interface so tests can make any single step fail; FileSystem::system() does
// the real work with POSIX calls.
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/bytes.hpp"

namespace velmorant::vault {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates the directory and every missing ancestor (each one it creates mode 0700).
  virtual std::error_code create_directories(const std::filesystem::path& dir) const;
  // Creates the file (mode 0600; it must not exist yet, and a link at its name is not
  // followed) and writes all bytes.
  virtual std::error_code write_file(const std::filesystem::path& file, ByteView bytes) const;
  // Flushes the file's data and metadata to stable storage.
  virtual std::error_code flush_file(const std::filesystem::path& file) const;
  // Renames from over to, replacing to.
  virtual std::error_code rename(const std::filesystem::path& from,
                                 const std::filesystem::path& to) const;
  // Flushes the directory (the names in it) to stable storage.
  virtual std::error_code flush_directory(const std::filesystem::path& dir) const;

  // The real file system.
  static std::shared_ptr<const FileSystem> system();
};

}  // namespace velmorant::vault
