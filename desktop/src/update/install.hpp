#pragma once
// Replacing the install directory with an update package, and starting the program again.
//
// The package is unpacked into a new sibling directory ".<name>.update-XXXXXX", flushed, and
// exchanged with the install directory in one rename (RENAME_EXCHANGE; where the file system
// lacks it, two renames that put the old directory back when the second fails). The old
// directory is removed only after the exchange succeeded.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.hpp"
#include "update/package.hpp"
#include "update/update_error.hpp"

namespace velmorant::update {

// The installer (`cmake --install`, the release package) writes this file into the program's
// own install directory. An update replaces only a directory that carries it: a copy run from
// anywhere else (a build tree, a directory shared with other programs such as ~/.local/bin) is
// not the updater's to replace.
inline constexpr std::string_view install_marker_name = ".velmorant-install";
inline constexpr std::string_view install_marker_text =
    "Velmorant install directory\n"
    "This directory belongs to Velmorant alone: an update replaces it as a whole.\n";
inline constexpr std::string_view unmanaged_install_text =
    "this copy of Velmorant was not installed by its installer; update it the way it was installed";

// True when dir holds the marker: a regular file (not a link) with exactly the marker text.
bool is_managed_install_dir(const std::filesystem::path& dir);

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

// Unpacks the (verified) package next to the install directory and swaps it in. The install
// directory must carry the marker (else unmanaged_install_text, nothing changed); the new one
// gets it too. The package must hold the program's executable (same file name, a regular
// executable file).
UpdateResult<void> install_package(ByteView tar_gz, const InstallLocation& location,
                                   const PackageLimits& limits);

// Replaces this process with the installed program (execv of the recorded path with the
// recorded arguments). Returns only on failure. File descriptors that must not survive (such
// as a one-instance lock) have to be close-on-exec.
UpdateResult<void> exec_restart(const InstallLocation& location);

}  // namespace velmorant::update
