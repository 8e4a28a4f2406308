/*
 * Decides whether an approval payload and an authorization binding describe the same send. The
 * payload is decoded and its totals computed first; the binding's kind then selects one of two
 * comparisons. A noncustodial send is compared member by member, a balance route by the arithmetic
 * that has to hold between its amounts. Both comparisons answer only yes or no, and the entry
 * point turns a no into one fixed error that does not tell which member differed.
 */
#include "ipc/approval_binding.hpp"

#include <optional>

#include "common/codec.hpp"
#include "ipc/binding_values.hpp"

namespace velmorant::ipc {
namespace {

using bitcoin::ApprovalOutput;
using bitcoin::ApprovalPayload;
using U64 = std::uint64_t;

// What the comparison needs from the payload, computed before any member is compared.
struct ApprovalTotals {
  U64 input_total = 0;
  // Inputs minus change, so the miner fee is included: inputs of 100000 with change of 30000 give
  // 70000.
  U64 total_debit = 0;
  // The amount of the first output with the role "service_fee", or 0 when there is none.
  U64 service_fee = 0;
  json::Value outputs;
  json::Value change;
};

// Gives nullopt when the input sum does not fit 64 bits or the change is larger than that sum.
std::optional<ApprovalTotals> totals_of(const ApprovalPayload& payload) {
  ApprovalTotals t;
  for (const auto& input : payload.inputs)
    if (__builtin_add_overflow(t.input_total, input.amount_sats, &t.input_total)) return std::nullopt;
  t.total_debit = t.input_total;
  if (payload.change && __builtin_sub_overflow(t.input_total, payload.change->amount_sats, &t.total_debit))
    return std::nullopt;
  for (const auto& output : payload.outputs) {
    if (output.role == "service_fee") {
      t.service_fee = output.amount_sats;
      break;
    }
  }
  t.outputs = bitcoin::approval_outputs_json(payload.outputs);
  t.change = bitcoin::approval_change_json(payload.change);
  return t;
}

bool string_is(const json::Value& binding, std::string_view key, std::string_view expected) {
  const std::string* v = string_member(binding, key);
  return v != nullptr && *v == expected;
}

// A JSON integer 5000 and the text "5000" both match an expected 5000. A missing or malformed
// member does not match, even when 0 is expected.
bool amount_is(const json::Value& binding, std::string_view key, U64 expected) {
  const auto v = read_amount(member(binding, key));
  return v && *v == expected;
}

bool noncustodial_matches(const json::Value& b, const ApprovalPayload& p, const ApprovalTotals& t,
                          const ApprovalOutput& recipient) {
  if (!string_is(b, "walletId", p.wallet_id)) return false;
  if (!string_is(b, "approvalId", p.approval_id)) return false;
  // The hash is hex, so its letters may differ in case; the ids and the address must match byte
  // for byte.
  const std::string* psbt_sha = string_member(b, "psbtSha256");
  if (psbt_sha == nullptr || !equal_ignoring_ascii_case(*psbt_sha, p.psbt_sha256)) return false;
  if (!string_is(b, "recipient", recipient.address)) return false;
  if (!amount_is(b, "amountSats", recipient.amount_sats)) return false;
  if (!amount_is(b, "totalDebitSats", t.total_debit)) return false;
  if (!amount_is(b, "serviceFeeSats", t.service_fee)) return false;
  if (!amount_is(b, "networkFeeSats", p.miner_fee_sats)) return false;
  if (!amount_is(b, "policyVersion", p.policy_version)) return false;
  if (!amount_is(b, "maximum", p.maximum)) return false;
  const json::Value* outputs = member(b, "outputs");
  if (outputs == nullptr || !json_equal(*outputs, t.outputs)) return false;
  // The member must be present even when the payload has no change. It then has to equal the JSON
  // value that approval_change_json gives for that case.
  const json::Value* change = member(b, "change");
  return change != nullptr && json_equal(*change, t.change);
}

// a + b, or nullopt on overflow (an absent operand stays absent).
std::optional<U64> add(std::optional<U64> a, std::optional<U64> b) {
  U64 sum = 0;
  if (!a || !b || __builtin_add_overflow(*a, *b, &sum)) return std::nullopt;
  return sum;
}

bool balance_route_matches(const json::Value& b, const ApprovalPayload& p, const ApprovalTotals& t) {
  const std::string* direction = string_member(b, "routeDirection");
  if (direction == nullptr) return false;
  const bool to_private = *direction == "MAINNET_TO_PRIVATE";
  const bool mixed = *direction == "MIXED_TO_MAINNET";
  if (!to_private && !mixed) return false;

  // Absent and malformed amounts both become nullopt here. Which of them are required depends on
  // the direction, so that is tested in the branches below.
  const auto amount = [&b](std::string_view key) { return read_amount(member(b, key)); };
  const auto A = amount("amountSats");
  const auto S = amount("serviceFeeSats");
  const auto N = amount("networkFeeSats");
  const auto M = amount("maxFeeSats");
  const auto T = amount("totalDebitSats");
  const auto P = amount("privateContributionSats");
  const auto Mn = amount("mainnetContributionSats");
  const auto W = amount("withdrawalMinerFeeSats");
  const auto F = amount("fundingFeeMaxSats");
  const U64 fee = p.miner_fee_sats;

  const auto AS = add(A, S);
  if (!AS) return false;
  // A route's transaction pays exactly one output, the reserve funding. The service fee is
  // therefore checked as part of the sums below and not against an output of its own.
  if (p.outputs.size() != 1 || p.outputs.front().role != "reserve_funding") return false;
  const U64 R = p.outputs.front().amount_sats;
  if (R == 0 || p.maximum != 0) return false;
  if (!string_is(b, "walletId", p.wallet_id) || !string_is(b, "network", p.network)) return false;
  if (!amount_is(b, "policyVersion", p.policy_version)) return false;
  // The reserve output and the miner fee must account for the whole debit: with inputs of 100000
  // and change of 48800, R = 51000 and a fee of 200 both sides are 51200.
  const auto R_fee = add(R, fee);
  if (!R_fee || *R_fee != t.total_debit) return false;

  if (to_private) {
    // The limits nest: 1 <= fee <= N <= M.
    if (!N || !M || fee < 1 || fee > *N || *N > *M) return false;
    // A contribution may be left out, but one that is present must be readable. Without this test
    // a malformed text would count as absent in the step that follows.
    if ((member(b, "privateContributionSats") != nullptr && !P) ||
        (member(b, "mainnetContributionSats") != nullptr && !Mn))
      return false;
    const auto ASN = add(AS, N);
    if (!T || !ASN || *T != *ASN) return false;
    // With no split, or both parts zero, the reserve output carries amount and service fee
    // together: A = 50000 and S = 1000 need R = 51000.
    if ((!P || *P == 0) && (!Mn || *Mn == 0)) return R == *AS;
    // In a split the private part must be above zero and the two parts must add up to A + S, with
    // only the mainnet part funded on chain. For A + S = 51000, P = 20000 needs Mn = 31000 and R =
    // 31000. Mn = 0 cannot pass, because R = 0 was refused earlier.
    if (!P || *P == 0 || !Mn) return false;
    const auto P_Mn = add(P, Mn);
    return P_Mn && *P_Mn == *AS && R == *Mn && F && *F == *N && W && *W == 0;
  }

  // MIXED_TO_MAINNET
  if (!P || !Mn || !W || !F || !T || *P == 0 || *Mn == 0 || *W == 0 || *F == 0 || *T == 0) return false;
  // In this direction the network fee is the withdrawal's miner fee, and the maximum leaves no
  // room above it.
  if (!N || !M || *M != *N || *N != *W) return false;
  // The transaction being approved is the funding one, so its fee is bounded by F and not by N.
  if (fee < 1 || fee > *F) return false;
  // The contributions cover amount, service fee and withdrawal fee, and the debit adds the funding
  // fee limit on top. With A = 50000, S = 1000 and N = 300 they must total 51300, say P = 20000
  // and Mn = 31300; F = 500 then needs T = 51800, and R must be 31300.
  const auto ASN = add(AS, N);
  const auto P_Mn = add(P, Mn);
  if (!ASN || !P_Mn || *ASN != *P_Mn) return false;
  const auto F_P_Mn = add(F, P_Mn);
  if (!F_P_Mn || *F_P_Mn != *T) return false;
  return R == *Mn;
}

Result<std::string> mismatch() { return fail(SecurityError::invalid_psbt(std::string(kApprovalBindingMismatch))); }

}  // namespace

Result<std::string> check_approval_against_binding(const json::Value& binding,
                                                   const bitcoin::ApprovalEnvelope& envelope) {
  const auto bytes = codec::base64_decode(envelope.payload_base64);
  if (!bytes) return fail(SecurityError::invalid_signing_request());
  const auto payload = bitcoin::read_approval_payload(*bytes);
  if (!payload) return fail(SecurityError::invalid_signing_request());
  // Computed before the kind is read, so overflowing amounts give InvalidSigningRequest for either
  // kind and not a mismatch.
  const auto totals = totals_of(*payload);
  if (!totals) return fail(SecurityError::invalid_signing_request());

  const std::string* kind = string_member(binding, "kind");
  if (kind == nullptr) return fail(SecurityError::invalid_signing_request());
  if (*kind == "noncustodial") {
    // The first output with the role "recipient" is the one compared. A balance route has no such
    // output, so its absence is an error in this branch only.
    const ApprovalOutput* recipient = nullptr;
    for (const auto& output : payload->outputs) {
      if (output.role == "recipient") {
        recipient = &output;
        break;
      }
    }
    if (recipient == nullptr) return fail(SecurityError::invalid_signing_request());
    if (!noncustodial_matches(binding, *payload, *totals, *recipient)) return mismatch();
    return *kind;
  }
  if (*kind == "balance_route") {
    if (!balance_route_matches(binding, *payload, *totals)) return mismatch();
    return *kind;
  }
  return mismatch();
}

}  // namespace velmorant::ipc
