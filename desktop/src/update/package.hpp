#pragma once
// Unpacking an update package: a gzip-compressed tar of the program's install directory.
// Only directories, regular files and symbolic links that stay inside the directory are
// accepted; absolute paths, ".." components, hard links and device or pipe entries are refused.
// Nothing is ever written through a link.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "common/bytes.hpp"
#include "update/update_error.hpp"

namespace velmorant::update {

struct PackageLimits {
  std::size_t max_entries = 100000;
  std::uint64_t max_unpacked_bytes = 4ull << 30;
};

// Unpacks into dest, an existing empty directory, and flushes every file and directory.
// On failure dest holds part of the package; the caller removes it.
UpdateResult<void> unpack_package(ByteView tar_gz, const std::filesystem::path& dest,
                                  const PackageLimits& limits);

}  // namespace velmorant::update
