#pragma once
// Installing where only an administrator may write. The program asks the system for the rights
// through polkit: `pkexec` runs the install helper that ships in the install directory, which
// reads the package from a private file, checks its signature again with the key built into it
// (the file could have been changed after this process checked it), and swaps it into its own
// directory. A refusal changes nothing.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "update/install.hpp"
#include "update/updater.hpp"

namespace velmorant::update {

// The helper's file name, next to the program in the install directory.
inline constexpr std::string_view install_helper_name = "velmorant-update-install";

struct PkexecOptions {
  std::filesystem::path pkexec = "/usr/bin/pkexec";
  std::size_t max_package = std::size_t{512} << 20;
};

// A PrivilegedInstall that runs the helper through pkexec:
//   pkexec <install dir>/velmorant-update-install <package file> <signature> <version> <program name>
PrivilegedInstall pkexec_install(PkexecOptions options = {});

// The helper's work, given its arguments (package file, signature, version, program name), the
// helper's own path (its directory is the one it installs into), the key and the version of the
// build it belongs to. Offers only newer versions; returns the failure message.
UpdateResult<void> run_install_helper(std::span<const std::string> args, const std::filesystem::path& self,
                                      std::string_view pubkey_base64, std::string_view installed_version,
                                      const PackageLimits& limits = {});

}  // namespace velmorant::update
