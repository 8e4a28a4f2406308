#pragma once
// The records that core methods return and the command layer hands to the page as JSON.
// Each is written as one compact object with its members always present, in fixed order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret.hpp"
#include "rules/auto_lock_policy.hpp"
#include "security/lock_state.hpp"
#include "wallet/records.hpp"

namespace velmorant::ipc {

inline constexpr std::string_view kVaultProtection = "Argon2id + AES-256-GCM";

// {"signature":…}
struct SignedPayload {
  std::string signature;
};

// {"state":…,"native_boundary":true,"vault_protection":…,"os_secure_storage":…,
//  "auto_lock_seconds":…,"auto_lock_policy":…}
struct SecurityStatus {
  std::string state;
  bool native_boundary = true;
  std::string vault_protection{kVaultProtection};
  std::string os_secure_storage;
  std::uint64_t auto_lock_seconds = 900;
  std::string auto_lock_policy = "15m";

  // The status for a reported state, the provider's status text and the policy in force.
  static SecurityStatus make(LockState reported, std::string os_secure_storage, AutoLockPolicy policy);
};

// {"nativeNonce":…,"signature":…}
struct ProfileNameProof {
  std::string native_nonce;
  std::string signature;
};

// {"attemptId":…,"request":…,"proof":…,"expiresAtUnixMs":…}
struct RestorePreparation {
  std::string attempt_id;
  std::string request;
  std::string proof;
  std::int64_t expires_at_unix_ms = 0;
};

// {"package":…,"recoveryKey":…}. The key is shown to the user once.
struct RecoveryPackageResult {
  std::string package;
  Secret recovery_key;
};

// {"wallet":{…},"recovery_words":[…],"verification_indices":[…]}. The words are shown to the
// user once.
struct StagedCreateWalletResult {
  PublicWalletInfo wallet;
  std::vector<Secret> recovery_words;
  std::vector<std::uint32_t> verification_indices;
};

std::string write_json(const SignedPayload& result);
std::string write_json(const SecurityStatus& result);
std::string write_json(const ProfileNameProof& result);
std::string write_json(const RestorePreparation& result);
// The two results that carry a secret are written into a wiping container.
Secret write_json(const RecoveryPackageResult& result);
Secret write_json(const StagedCreateWalletResult& result);

}  // namespace velmorant::ipc
