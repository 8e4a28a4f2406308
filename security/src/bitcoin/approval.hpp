#pragma once
// The wallet service's approval of one PSBT: an envelope holding a JSON payload (base64) and
// the service's Ed25519 signature over exactly the payload's bytes.
//
// Readers: a record is a JSON object (unknown members skipped, a member given twice refused)
// or a JSON array of its values in field order; texts must be JSON strings and numbers JSON
// integers within the field's unsigned range. Every member is required except "change"
// (absent or null: no change).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.hpp"
#include "common/json.hpp"
#include "error/security_error.hpp"

namespace velmorant::bitcoin {

struct ApprovalEnvelope {
  std::string payload_base64;    // "payloadBase64"
  std::string signature_base64;  // "signatureBase64"
};

struct ApprovalInput {
  std::string txid;  // display form: 64 lowercase hex digits, reversed byte order
  std::uint32_t vout = 0;
  std::uint64_t amount_sats = 0;
  std::string script_pubkey;  // lowercase hex
  std::string path;           // BIP32 path text, e.g. m/84'/1'/0'/0/3
};

struct ApprovalOutput {
  std::string role;  // "recipient", "service_fee" or "reserve_funding"
  std::string address;
  std::uint64_t amount_sats = 0;
};

struct ApprovalChange {
  std::string address;
  std::uint64_t amount_sats = 0;
  std::string path;
  std::string script_pubkey;  // hex, either letter case
};

struct ApprovalPayload {
  std::uint8_t approval_version = 0;
  std::string approval_id;
  std::string wallet_id;
  std::string network;
  std::uint64_t expires_at = 0;  // Unix seconds; valid while now < expires_at
  std::string psbt_sha256;
  std::vector<ApprovalInput> inputs;
  std::vector<ApprovalOutput> outputs;
  std::optional<ApprovalChange> change;
  std::uint64_t miner_fee_sats = 0;
  std::uint32_t policy_version = 0;
  std::uint64_t maximum = 0;  // bound on the approved outputs' sum; 0: none
  std::string nonce;
};

// Reads the envelope from a JSON value. A failure is a Serialization error.
Result<ApprovalEnvelope> read_approval_envelope(const json::Value& value);

// Reads the decoded payload bytes: exactly one JSON value, only white space after it.
// A failure is a Serialization error naming what was wrong.
Result<ApprovalPayload> read_approval_payload(ByteView bytes);

// JSON values for comparing an approval with what the user authorized:
// {"role","address","amountSats"} per output, in payload order, and
// {"address","amountSats","path","scriptPubkey"} for the change (null without change).
json::Value approval_output_json(const ApprovalOutput& output);
json::Value approval_outputs_json(const std::vector<ApprovalOutput>& outputs);
json::Value approval_change_json(const std::optional<ApprovalChange>& change);

}  // namespace velmorant::bitcoin
