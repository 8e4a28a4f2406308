#include "update/platform.hpp"

namespace velmorant::update {

PlatformTarget running_platform() {
#if defined(__x86_64__)
  constexpr const char* arch = "x86_64";
#elif defined(__aarch64__)
  constexpr const char* arch = "aarch64";
#elif defined(__i386__)
  constexpr const char* arch = "i686";
#elif defined(__arm__)
  constexpr const char* arch = "armv7";
#else
  constexpr const char* arch = "unknown";
#endif
  return PlatformTarget{"linux", arch, "tar"};
}

std::vector<std::string> platform_keys(const PlatformTarget& target) {
  std::string plain = target.os + "-" + target.arch;
  std::vector<std::string> keys;
  if (!target.bundle_type.empty()) keys.push_back(plain + "-" + target.bundle_type);
  keys.push_back(std::move(plain));
  return keys;
}

}  // namespace velmorant::update
