/*
 * Makes approval envelopes whose contents a test controls down to the byte. payload_json gives a
 * complete payload for a PSBT, the test changes members, and sign_payload writes it as text and
 * hands it to sign_text, which signs those bytes. A member changed after signing has no effect on
 * the envelope.
 */
#pragma once
// Builds signed approval envelopes for tests, with a service key pair of the test's own.
#include <string>

#include "bitcoin/approval.hpp"
#include "bitcoin/approval_verification.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/json.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::bitcoin::testing {

// The seed is one byte repeated 32 times, so equal seed bytes give the same key pair in each call
// and another byte gives a foreign signer.
inline ed25519::SigningKey service_key(std::uint8_t seed_byte = 7) {
  Bytes seed(32, seed_byte);
  return ed25519::SigningKey::from_seed(seed);
}

inline ApprovalKey key_bytes(const ed25519::SigningKey& key) {
  ApprovalKey out{};
  std::copy(key.public_key().begin(), key.public_key().end(), out.begin());
  return out;
}

// Hashes the decoded PSBT bytes, not the base64 text. The argument must be valid base64, as the
// result is dereferenced unchecked.
inline std::string psbt_digest_hex(std::string_view psbt_base64) {
  return codec::hex_encode(hash::sha256(*codec::base64_decode(psbt_base64)));
}

// A payload with every member set; tests change members before signing.
inline json::Value payload_json(std::string_view psbt_base64, std::uint64_t expires_at = 2000000000) {
  json::Value p = json::Value::object();
  p["approvalVersion"] = 1;
  p["approvalId"] = "appr-1";
  p["walletId"] = "server-wallet-1";
  p["network"] = "signet";
  p["expiresAt"] = expires_at;
  p["psbtSha256"] = psbt_digest_hex(psbt_base64);
  p["inputs"] = json::Value::array();
  p["outputs"] = json::Value::array();
  p["change"] = nullptr;
  p["minerFeeSats"] = 0;
  p["policyVersion"] = 3;
  p["maximum"] = 0;
  p["nonce"] = "n-1";
  return p;
}

inline ApprovalEnvelope sign_text(std::string_view payload_text, const ed25519::SigningKey& key) {
  const auto sig = key.sign(as_bytes(payload_text));
  return ApprovalEnvelope{codec::base64_encode(as_bytes(payload_text)), codec::base64_encode(sig)};
}

inline ApprovalEnvelope sign_payload(const json::Value& payload, const ed25519::SigningKey& key) {
  return sign_text(json::write(payload), key);
}

}  // namespace velmorant::bitcoin::testing
