/*
 * Compares an authorization binding with a transfer intent member by member; one missing or
 * different member makes the answer false. The digest and the total debit are passed in ready-made
 * and compared as text, while intent_digest and decimal_sum_u128 produce values in those forms.
 * The small helpers treat an absent member as a mismatch, so the two matchers can be read as plain
 * lists of requirements.
 */
#include "ipc/transfer_binding.hpp"

#include <algorithm>

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "ipc/binding_values.hpp"

namespace velmorant::ipc {
namespace {

// Exact text comparison with no number parsing: an amount of "0100" does not match "100".
bool string_is(const json::Value& binding, std::string_view key, std::string_view expected) {
  const std::string* v = string_member(binding, key);
  return v != nullptr && *v == expected;
}

bool uint_is(const json::Value& binding, std::string_view key, std::uint64_t expected) {
  const auto v = read_json_uint(member(binding, key));
  return v && *v == expected;
}

bool bool_is(const json::Value& binding, std::string_view key, bool expected) {
  const json::Value* v = member(binding, key);
  return v != nullptr && v->is_boolean() && v->get<bool>() == expected;
}

// Reads digits only, so a sign, a space or an empty text gives nullopt. Leading zeros are
// accepted: "007" is 7.
std::optional<unsigned __int128> parse_u128(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned __int128 out = 0;
  const unsigned __int128 max = ~static_cast<unsigned __int128>(0);
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<unsigned>(c - '0');
    // Tests whether out * 10 + digit would pass the maximum before computing it, because unsigned
    // arithmetic would wrap silently.
    if (out > (max - digit) / 10) return std::nullopt;
    out = out * 10 + digit;
  }
  return out;
}

std::string u128_text(unsigned __int128 value) {
  std::string out;
  // The body runs once even for zero, which gives "0" and not an empty text. Digits come out
  // lowest first, hence the reversal.
  do {
    out.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

std::string intent_digest(std::string_view canonical_text) {
  return codec::hex_encode(hash::sha256(as_bytes(canonical_text)));
}

std::optional<std::string> decimal_sum_u128(std::string_view a, std::string_view b) {
  const auto x = parse_u128(a);
  const auto y = parse_u128(b);
  if (!x || !y) return std::nullopt;
  unsigned __int128 sum = 0;
  // Both operands may fit while their sum does not; this case gives nullopt, not a wrapped total.
  if (__builtin_add_overflow(*x, *y, &sum)) return std::nullopt;
  // The sum is written afresh, so leading zeros of the inputs disappear: "007" and "5" give "12".
  return u128_text(sum);
}

bool private_binding_matches(const json::Value& b, const TransactionIntent& i, std::string_view digest,
                             std::string_view total_debit_sats) {
  if (!string_is(b, "kind", "private")) return false;
  if (!string_is(b, "walletId", i.sender_wallet_id)) return false;
  if (!string_is(b, "network", i.network)) return false;
  if (!string_is(b, "recipient", i.recipient)) return false;
  if (!string_is(b, "amountSats", i.amount_sats)) return false;
  if (!uint_is(b, "feeBps", i.fee_bps)) return false;
  if (!string_is(b, "serviceFeeSats", i.service_fee_sats)) return false;
  // The network fee is not taken from the intent: a private binding must state it as the text "0".
  if (!string_is(b, "networkFeeSats", "0")) return false;
  if (!string_is(b, "totalDebitSats", total_debit_sats)) return false;
  // An optional member has to agree in presence as well as value. A revision in the binding needs
  // an equal one in the intent, and a revision only in the intent is a mismatch too.
  if (const std::string* revision = string_member(b, "feeExemptionRevision")) {
    if (!i.fee_exemption_revision || *i.fee_exemption_revision != *revision) return false;
  } else if (i.fee_exemption_revision) {
    return false;
  }
  // The same two-sided rule for the flag: an intent that says false does not match a binding
  // without the member.
  if (const json::Value* exempt = member(b, "feeExempt"); exempt != nullptr && exempt->is_boolean()) {
    if (!i.fee_exempt || *i.fee_exempt != exempt->get<bool>()) return false;
  } else if (i.fee_exempt) {
    return false;
  }
  if (!string_is(b, "tierId", i.tier_id)) return false;
  if (!uint_is(b, "completionDelaySeconds", i.completion_delay_seconds)) return false;
  if (!string_is(b, "timingText", i.timing_text)) return false;
  if (!bool_is(b, "internalFeeEnabled", i.internal_fee_enabled)) return false;
  if (!string_is(b, "policyVersion", i.fee_policy_version)) return false;
  if (!string_is(b, "paymentIntentId", i.payment_intent_id)) return false;
  if (!string_is(b, "nonce", i.nonce)) return false;
  if (!string_is(b, "issuedAt", i.issued_at)) return false;
  // The digest covers the intent's canonical text, so it ties the binding to that text in addition
  // to the members compared above.
  return string_is(b, "intentDigest", digest);
}

bool pooled_binding_matches(const json::Value& b, const BitcoinWithdrawalIntent& i, std::string_view digest) {
  return string_is(b, "kind", "pooled") && string_is(b, "walletId", i.sender_wallet_id) &&
         string_is(b, "recipient", i.recipient) && string_is(b, "amountSats", i.amount_sats) &&
         string_is(b, "intentDigest", digest);
}

}  // namespace velmorant::ipc
