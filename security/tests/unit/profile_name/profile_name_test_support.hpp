/*
 * Builds the signed grants that the display-name tests feed to the code under test. grant_for
 * fills a GrantFields with the wallet's device key and the commitment to the name; a test may then
 * change fields, and json() turns them into text that sign_grant signs. Fields must be changed
 * before json() is called, since the signature covers exactly that text.
 */
#pragma once
// Grants signed by a test service key, for the display-name tests.
#include <cstdint>
#include <string>

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "signing/ed25519.hpp"
#include "unit/contacts/store_test_support.hpp"

namespace velmorant::profile_name_test {

inline constexpr std::string_view kSalt = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
inline constexpr std::string_view kProofHash = "abababababababababababababababababababababababababababababababab";

// Hashes label, salt and name joined by line feeds. The salt goes in as its 64 hex characters, not
// as 32 decoded bytes.
inline std::string commitment_of(std::string_view name, std::string_view salt = kSalt) {
  const std::string text = "VELMORANT-PROFILE-NAME-v1\n" + std::string(salt) + "\n" + std::string(name);
  return codec::hex_encode(hash::sha256(as_bytes(text)));
}

// json() pastes the fields in without escaping. issued_at, expires_at and mfa_required get no
// quotes, so a test can put a value of another JSON type there.
struct GrantFields {
  std::string domain = "VELMORANT-PROFILE-NAME-GRANT-v1";
  std::string wallet_id = "srv-wallet-1";
  std::string device_public_key;
  std::string proof_hash = std::string(kProofHash);
  std::string name_commitment;
  std::string issued_at = "1700000000000";
  std::string expires_at = "1700000015000";
  std::string mfa_required = "false";
  std::string factor = "none";
  std::string extra;  // raw members appended before the closing brace, e.g. ,"x":1

  std::string json() const {
    return R"({"domain":")" + domain + R"(","walletId":")" + wallet_id + R"(","devicePublicKey":")" +
           device_public_key + R"(","proofHash":")" + proof_hash + R"(","nameCommitment":")" +
           name_commitment + R"(","issuedAt":)" + issued_at + R"(,"expiresAt":)" + expires_at +
           R"(,"mfaRequired":)" + mfa_required + R"(,"factor":")" + factor + "\"" + extra + "}";
  }
};

struct SignedGrant {
  std::string payload;    // base64
  std::string signature;  // base64
};

// Signs the raw JSON bytes, not their base64 form.
inline SignedGrant sign_grant(const ed25519::SigningKey& key, std::string_view json) {
  const auto sig = key.sign(as_bytes(json));
  return {codec::base64_encode(as_bytes(json)), codec::base64_encode(sig)};
}

// A grant approving name for the wallet's device key.
inline GrantFields grant_for(const PublicWalletInfo& wallet, std::string_view name,
                             std::string_view salt = kSalt) {
  GrantFields g;
  g.device_public_key = wallet.device_public_key;
  g.name_commitment = commitment_of(name, salt);
  return g;
}

}  // namespace velmorant::profile_name_test
