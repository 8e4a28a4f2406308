/*
 * Decides whether a customer policy text may be signed, by testing it against the binding, the
 * device key and a given time. Rules run in numbered order and the first one broken ends the
 * check, with the same error for each, so the caller cannot tell which it was. The expiry, hash
 * and operation steps only note their result early on; rules 16 and 18 judge it later. Helpers
 * take absent members as null pointers and answer no instead of failing. No state is kept between
 * calls.
 */
#include "ipc/customer_policy.hpp"

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "ipc/binding_values.hpp"
#include "ipc/signed_message.hpp"

namespace velmorant::ipc {
namespace {

// A member name given twice anywhere in the text: the service and this side could then read
// different values from the one signed text, so such a policy is never signed.
bool has_repeated_member(const json::Value& value) {
  if (value.is_object()) {
    // Looks at this object's own names only, and the loop below covers nested values:
    // {"a":{"b":1,"b":2}} passes at the top and is caught one level down.
    if (json::has_duplicate_member(value)) return true;
    for (auto it = value.begin(); it != value.end(); ++it)
      if (has_repeated_member(it.value())) return true;
  } else if (value.is_array()) {
    for (const auto& element : value)
      if (has_repeated_member(element)) return true;
  }
  return false;
}

// Absent in both, or present in both with equal values.
bool same_optional_member(const json::Value& policy, const json::Value& binding, std::string_view key) {
  const json::Value* p = member(policy, key);
  const json::Value* b = member(binding, key);
  if (p == nullptr || b == nullptr) return p == nullptr && b == nullptr;
  return json_equal(*p, *b);
}

bool is_hex64(const json::Value* value) {
  if (value == nullptr || !value->is_string()) return false;
  const auto& text = value->get_ref<const std::string&>();
  // The length test pins the value to 32 bytes; hex digits of either case are accepted.
  return text.size() == 64 && codec::hex_decode_any_case(text).has_value();
}

bool same_nonzero_amount(const json::Value& policy, const json::Value& binding, std::string_view key) {
  const auto p = read_amount(member(policy, key));
  const auto b = read_amount(member(binding, key));
  // Both sides must be readable, equal and above zero: 500 against 500 passes, while 0 against 0
  // does not.
  return p && *p > 0 && b && *b == *p;
}

}  // namespace

Result<void> verify_customer_policy_binding(std::string_view policy_text, const json::Value& binding,
                                            const std::array<std::uint8_t, 32>& device_public_key,
                                            std::chrono::system_clock::time_point now) {
  const auto refuse = [] { return Result<void>(std::unexpected(SecurityError::invalid_signing_request())); };

  // 1. One JSON value, of at most kMaxCustomerPolicyBytes (checked here too, before parsing).
  if (policy_text.empty() || policy_text.size() > kMaxCustomerPolicyBytes) return refuse();
  const auto parsed = json::parse(policy_text);
  if (!parsed || has_repeated_member(*parsed)) return refuse();
  const json::Value& policy = *parsed;

  // 2. The policy's name for the binding's network.
  const std::string* binding_network = string_member(binding, "network");
  if (binding_network == nullptr) return refuse();
  std::string_view policy_network;
  // The two texts name the main network differently: a binding for mainnet needs a policy saying
  // bitcoin, and a policy saying mainnet fails rule 12. The other two names are the same on both
  // sides.
  if (*binding_network == "mainnet") policy_network = "bitcoin";
  else if (*binding_network == "signet") policy_network = "signet";
  else if (*binding_network == "regtest") policy_network = "regtest";
  else return refuse();

  // 3. The wall clock.
  const auto now_ms = now_unix_ms(now);
  if (!now_ms) return refuse();

  // 4. The policy's expiry in milliseconds (judged at 16).
  std::optional<std::uint64_t> expiry_ms;
  if (const auto seconds = read_amount(member(policy, "expiresAt"))) {
    std::uint64_t ms = 0;
    // 1700000000 seconds become 1700000000000 ms. From 18446744073709552 seconds on, the product
    // no longer fits 64 bits; expiry_ms then stays empty and rule 16 refuses.
    if (!__builtin_mul_overflow(*seconds, std::uint64_t{1000}, &ms)) expiry_ms = ms;
  }

  // 5. The three policy hashes (judged at 18).
  const bool hashes_ok = is_hex64(member(policy, "psbtHash")) && is_hex64(member(policy, "outputsPolicyHash")) &&
                         is_hex64(member(policy, "changePolicyHash"));

  // 6. The operation and, when the binding names it, the policy text's own hash (judged at 18).
  bool operation_ok = true;
  // A binding without an operationId sets no condition here, but rule 18 still wants a non-empty
  // one in the policy.
  if (const json::Value* bound_operation = member(binding, "operationId")) {
    const json::Value* operation = member(policy, "operationId");
    operation_ok = operation != nullptr && json_equal(*operation, *bound_operation);
  }
  if (const json::Value* bound_sha = member(binding, "customerPolicySha256")) {
    // Hashes the text as received, not the parsed value, so even a changed space gives a different
    // hash.
    const std::string actual = codec::hex_encode(hash::sha256(as_bytes(policy_text)));
    if (!bound_sha->is_string() || !equal_ignoring_ascii_case(bound_sha->get_ref<const std::string&>(), actual))
      operation_ok = false;
  }

  // 7-9.
  const auto version = member(policy, "version");
  // An unreadable version gives an empty optional, which never equals 1, so it is refused like a
  // wrong number.
  if (version == nullptr || read_json_uint(version) != std::optional<std::uint64_t>(1)) return refuse();
  const std::string* kind = string_member(policy, "kind");
  if (kind == nullptr || *kind != "customer") return refuse();
  const std::string* direction = string_member(binding, "routeDirection");
  if (direction == nullptr || (*direction != "PRIVATE_TO_MAINNET" && *direction != "MIXED_TO_MAINNET")) return refuse();

  // 10-12.
  if (!same_optional_member(policy, binding, "walletId")) return refuse();
  if (!same_optional_member(policy, binding, "recipient")) return refuse();
  const std::string* network = string_member(policy, "network");
  if (network == nullptr || *network != policy_network) return refuse();

  // 13-15.
  if (!same_nonzero_amount(policy, binding, "amountSats")) return refuse();
  if (!same_nonzero_amount(policy, binding, "maxFeeSats")) return refuse();
  const auto fee_rate = read_amount(member(policy, "maxFeeRateSatVb"));
  // Both ends are allowed: 1 and 20 pass, 0 and 21 do not.
  if (!fee_rate || *fee_rate < 1 || *fee_rate > 20) return refuse();

  // 16. Later than now, at most 15 minutes ahead (now_ms is never negative).
  const auto now_u = static_cast<std::uint64_t>(*now_ms);
  // The test against now has to come before the subtraction, which is unsigned and would wrap for
  // a past expiry. With now at 1000000 ms, an expiry of 1900000 is exactly 900000 ahead and
  // passes; 1901000 is refused, and so is 1000000 itself.
  if (!expiry_ms || *expiry_ms <= now_u || *expiry_ms - now_u > static_cast<std::uint64_t>(kMaxCustomerPolicyLifetimeMs))
    return refuse();

  // 17.
  const std::string* customer_key = string_member(policy, "customerPublicKey");
  // The policy must name the key that will sign it, as 64 hex characters in either case.
  if (customer_key == nullptr || !equal_ignoring_ascii_case(*customer_key, codec::hex_encode(device_public_key)))
    return refuse();

  // 18.
  const std::string* operation_id = string_member(policy, "operationId");
  // Settles the results noted in steps 5 and 6, so a bad hash is refused only after every other
  // rule has passed.
  if (operation_id == nullptr || !hashes_ok || !operation_ok || operation_id->empty()) return refuse();
  return {};
}

// Takes the time from the system clock; use the overload above to judge against a chosen instant.
Result<void> verify_customer_policy_binding(std::string_view policy_text, const json::Value& binding,
                                            const std::array<std::uint8_t, 32>& device_public_key) {
  return verify_customer_policy_binding(policy_text, binding, device_public_key, std::chrono::system_clock::now());
}

}  // namespace velmorant::ipc
