/*
 * Reads approval envelopes and payloads from JSON, and writes outputs and change back to JSON.
 * Fields fetches each member by its position in a name table, so one index serves both the object
 * and the array form of a record. The Fields objects of one read share a single error slot, owned
 * by the public function, which keeps the first message. The record readers carry on with empty
 * values after a failure, so that slot must be tested before a record is used.
 */
#include "bitcoin/approval.hpp"

#include <array>
#include <limits>
#include <span>

namespace velmorant::bitcoin {
namespace {

using json::Value;

// Reads the fields of one record given as an object or as an array in field order.
// The first failure is kept; later reads then return nothing.
class Fields {
 public:
  Fields(const Value& value, std::string record, std::span<const char* const> names,
         std::optional<std::string>& error)
      : value_(value), record_(std::move(record)), names_(names), error_(error) {
    // An earlier failure in the same read skips the shape checks; get then returns nullptr, so the
    // unchecked value is never indexed.
    if (error_) return;
    if (value_.is_object()) {
      // A lookup by name gives one entry, so a repeated member would hide its other value.
      if (json::has_duplicate_member(value_)) fail("a member is given twice in " + record_);
    } else if (value_.is_array()) {
      if (value_.size() != names_.size())
        fail("invalid length " + std::to_string(value_.size()) + ", expected " + record_ + " with " +
             std::to_string(names_.size()) + " elements");
    } else {
      fail("invalid type: " + json::type_phrase(value_) + ", expected " + record_);
    }
  }

  // The field's value; nullptr when absent (or after a failure).
  const Value* get(std::size_t i) {
    if (error_) return nullptr;
    // The index is in range because the constructor demands exactly as many elements as there are
    // names.
    if (value_.is_array()) return &value_[i];
    const auto found = value_.find(names_[i]);
    // The pointer leads into the caller's JSON value and is valid only as long as that value
    // lives. Object members outside the name table are never looked up.
    return found == value_.end() ? nullptr : &*found;
  }

  const Value* required(std::size_t i) {
    const Value* v = get(i);
    // Only an absent member is missing. A JSON null counts as present and fails later on its type,
    // so "nonce": null reports an invalid value.
    if (v == nullptr && !error_) fail(std::string("missing field `") + names_[i] + "` in " + record_);
    return v;
  }

  std::string text(std::size_t i) {
    const Value* v = required(i);
    if (v == nullptr) return {};
    if (!v->is_string()) {
      wrong_type(i, *v, "a string");
      return {};
    }
    return v->get<std::string>();
  }

  std::uint64_t number(std::size_t i, std::uint64_t max) {
    const Value* v = required(i);
    if (v == nullptr) return 0;
    // The type is tested before the value is read as unsigned, so negative and fractional numbers
    // stop here. The limit lets callers narrow the result without loss: a vout of 4294967296 is
    // above kU32 and fails instead of wrapping to 0.
    if (!v->is_number_unsigned() || v->get<std::uint64_t>() > max) {
      wrong_type(i, *v, "an integer from 0 to " + std::to_string(max));
      return 0;
    }
    return v->get<std::uint64_t>();
  }

  const Value* array(std::size_t i) {
    const Value* v = required(i);
    if (v != nullptr && !v->is_array()) {
      wrong_type(i, *v, "a list");
      return nullptr;
    }
    return v;
  }

  void fail(std::string message) {
    // Later messages are dropped, so the report names the first problem met in reading order.
    if (!error_) error_ = std::move(message);
  }

 private:
  void wrong_type(std::size_t i, const Value& v, const std::string& expected) {
    fail(std::string("invalid value for `") + names_[i] + "` in " + record_ + ": " +
         json::type_phrase(v) + ", expected " + expected);
  }

  // Held by reference, as is error_, so a Fields must not outlive the value and the error slot it
  // was built on.
  const Value& value_;
  std::string record_;
  std::span<const char* const> names_;
  std::optional<std::string>& error_;
};

constexpr std::uint64_t kU8 = std::numeric_limits<std::uint8_t>::max();
constexpr std::uint64_t kU32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kU64 = std::numeric_limits<std::uint64_t>::max();

// The order in these tables is a contract: it gives the indexes used by the readers below and the
// element order of the array form. Moving a name without changing its reader would read the wrong
// member.
constexpr std::array<const char*, 5> kInputFields{"txid", "vout", "amountSats", "scriptPubkey", "path"};
constexpr std::array<const char*, 3> kOutputFields{"role", "address", "amountSats"};
constexpr std::array<const char*, 4> kChangeFields{"address", "amountSats", "path", "scriptPubkey"};
constexpr std::array<const char*, 13> kPayloadFields{
    "approvalVersion", "approvalId", "walletId",      "network", "expiresAt",
    "psbtSha256",      "inputs",     "outputs",       "change",  "minerFeeSats",
    "policyVersion",   "maximum",    "nonce"};
constexpr std::array<const char*, 2> kEnvelopeFields{"payloadBase64", "signatureBase64"};

ApprovalInput read_input(const Value& v, std::optional<std::string>& error) {
  Fields f(v, "ApprovalInput", kInputFields, error);
  ApprovalInput in;
  in.txid = f.text(0);
  in.vout = static_cast<std::uint32_t>(f.number(1, kU32));
  in.amount_sats = f.number(2, kU64);
  in.script_pubkey = f.text(3);
  in.path = f.text(4);
  return in;
}

ApprovalOutput read_output(const Value& v, std::optional<std::string>& error) {
  Fields f(v, "ApprovalOutput", kOutputFields, error);
  ApprovalOutput out;
  out.role = f.text(0);
  out.address = f.text(1);
  out.amount_sats = f.number(2, kU64);
  return out;
}

ApprovalChange read_change(const Value& v, std::optional<std::string>& error) {
  Fields f(v, "ApprovalChange", kChangeFields, error);
  ApprovalChange change;
  change.address = f.text(0);
  change.amount_sats = f.number(1, kU64);
  change.path = f.text(2);
  change.script_pubkey = f.text(3);
  return change;
}

ApprovalPayload read_payload(const Value& v, std::optional<std::string>& error) {
  Fields f(v, "ApprovalPayload", kPayloadFields, error);
  ApprovalPayload p;
  p.approval_version = static_cast<std::uint8_t>(f.number(0, kU8));
  p.approval_id = f.text(1);
  p.wallet_id = f.text(2);
  p.network = f.text(3);
  p.expires_at = f.number(4, kU64);
  p.psbt_sha256 = f.text(5);
  if (const Value* inputs = f.array(6)) {
    p.inputs.reserve(inputs->size());
    for (const auto& item : *inputs) {
      p.inputs.push_back(read_input(item, error));
      // The failed item has already been appended, but the whole payload is discarded once error
      // is set.
      if (error) break;
    }
  }
  if (const Value* outputs = f.array(7)) {
    p.outputs.reserve(outputs->size());
    for (const auto& item : *outputs) {
      p.outputs.push_back(read_output(item, error));
      if (error) break;
    }
  }
  // change is the one optional member, hence get instead of required: absent and null both leave
  // p.change empty. The array form still needs a null in this place to reach 13 elements.
  if (const Value* change = f.get(8); change != nullptr && !change->is_null())
    p.change = read_change(*change, error);
  p.miner_fee_sats = f.number(9, kU64);
  p.policy_version = static_cast<std::uint32_t>(f.number(10, kU32));
  p.maximum = f.number(11, kU64);
  p.nonce = f.text(12);
  return p;
}

}  // namespace

Result<ApprovalEnvelope> read_approval_envelope(const json::Value& value) {
  // Declared before Fields, which keeps a reference to it.
  std::optional<std::string> error;
  Fields f(value, "ApprovalEnvelope", kEnvelopeFields, error);
  ApprovalEnvelope envelope;
  envelope.payload_base64 = f.text(0);
  envelope.signature_base64 = f.text(1);
  if (error) return fail(SecurityError::serialization(*error));
  return envelope;
}

Result<ApprovalPayload> read_approval_payload(ByteView bytes) {
  const std::string_view text = as_text(bytes);
  if (text.starts_with("\xEF\xBB\xBF"))  // a byte-order mark is not JSON
    return fail(SecurityError::serialization("expected value at line 1 column 1"));
  auto parsed = json::parse(text);
  if (!parsed) return fail(SecurityError::serialization(parsed.error()));
  std::optional<std::string> error;
  ApprovalPayload payload = read_payload(*parsed, error);
  if (error) return fail(SecurityError::serialization(*error));
  return payload;
}

json::Value approval_output_json(const ApprovalOutput& output) {
  json::Value v = json::Value::object();
  v["role"] = output.role;
  v["address"] = output.address;
  v["amountSats"] = output.amount_sats;
  return v;
}

json::Value approval_outputs_json(const std::vector<ApprovalOutput>& outputs) {
  json::Value v = json::Value::array();
  for (const auto& o : outputs) v.push_back(approval_output_json(o));
  return v;
}

json::Value approval_change_json(const std::optional<ApprovalChange>& change) {
  // No change is written as an explicit null, which read_payload takes back as no change.
  if (!change) return nullptr;
  json::Value v = json::Value::object();
  v["address"] = change->address;
  v["amountSats"] = change->amount_sats;
  v["path"] = change->path;
  v["scriptPubkey"] = change->script_pubkey;
  return v;
}

}  // namespace velmorant::bitcoin
