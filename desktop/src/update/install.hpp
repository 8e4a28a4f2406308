#pragma once
// Replacing the install directory with an update package, and starting the program again.
//
// The package is unpacked into a new sibling directory ".<name>.update-XXXXXX", flushed, and
// exchanged with the install directory in one rename (RENAME_EXCHANGE; where the file system
// lacks it, two renames that put the old directory back when the second fails). The old
// directory is removed only after the exchange succeeded.
#include <filesystem>
#include <string>
#include <vector>

#include "common/bytes.hpp"
#include "update/package.hpp"
#include "update/update_error.hpp"

namespace velmorant::update {

// Where the program runs from, recorded at start-up: after an update has replaced the install
// directory, /proc/self/exe names the removed old file, so the restart must not ask it.
struct InstallLocation {
  std::filesystem::path install_dir;  // absolute
  std::filesystem::path executable;   // absolute, directly inside install_dir
  std::vector<std::string> arguments; // given to the program again at restart (without argv[0])
};

// Reads /proc/self/exe. Call once at start-up, before anything can replace the directory.
UpdateResult<InstallLocation> record_install_location(int argc, const char* const* argv);

// True when this process may not change the install directory's parent (or the directory)
// itself, so installing needs administrator rights.
bool install_needs_administrator(const InstallLocation& location);

// Unpacks the (verified) package next to the install directory and swaps it in. The package
// must hold the program's executable (same file name, a regular executable file).
UpdateResult<void> install_package(ByteView tar_gz, const InstallLocation& location,
                                   const PackageLimits& limits);

// Replaces this process with the installed program (execv of the recorded path with the
// recorded arguments). Returns only on failure. File descriptors that must not survive (such
// as a one-instance lock) have to be close-on-exec.
UpdateResult<void> exec_restart(const InstallLocation& location);

}  // namespace velmorant::update
