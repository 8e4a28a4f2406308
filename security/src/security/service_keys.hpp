#pragma once
// The service's three pinned Ed25519 public keys, as the build carries them. The core takes
// them as a value (production: built_in()), so tests supply keys they hold the secrets of.
#include <optional>
#include <string>

namespace velmorant {

struct ServiceKeys {
  // Each absent or a hex text (validated where it is used).
  std::optional<std::string> send_authorization_approval_key;  // also verifies PSBT approvals
  std::optional<std::string> restore_grant_approval_key;
  std::optional<std::string> profile_policy_approval_key;

  static ServiceKeys built_in();
};

}  // namespace velmorant
