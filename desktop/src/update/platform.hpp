#pragma once
// Names of the running platform as update manifests key their entries: the operating system
// and the processor joined by "-", looked up first with the bundle type appended
// ("linux-x86_64-tar"), then without it ("linux-x86_64").
#include <string>
#include <vector>

namespace velmorant::update {

struct PlatformTarget {
  std::string os;           // "linux"
  std::string arch;         // "x86_64" or "aarch64"
  std::string bundle_type;  // "tar": a gzip-compressed tar of the install directory
};

// The platform this program was built for.
PlatformTarget running_platform();

// The manifest keys to try, in order.
std::vector<std::string> platform_keys(const PlatformTarget& target);

}  // namespace velmorant::update
