/*
 * Turns the three key texts compiled into the build into a ServiceKeys value; a null or empty text
 * becomes an absent key, and no format is checked.
 */
#include "security/service_keys.hpp"

#include "service_keys_config.hpp"

namespace velmorant {
namespace {
std::optional<std::string> setting(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  return std::string(text);
}
}  // namespace

ServiceKeys ServiceKeys::built_in() {
  return {setting(build_config::kSendAuthorizationKey), setting(build_config::kRestoreGrantKey),
          setting(build_config::kProfilePolicyKey)};
}

}  // namespace velmorant
