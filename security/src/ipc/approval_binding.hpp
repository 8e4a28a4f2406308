#pragma once
// Whether the service's approval of an on-chain send (its payload, read but not yet verified)
// describes exactly what the authorization binding describes.
#include <string>
#include <string_view>

#include "bitcoin/approval.hpp"
#include "common/json.hpp"
#include "error/security_error.hpp"

namespace velmorant::ipc {

inline constexpr std::string_view kApprovalBindingMismatch =
    "approved transaction does not match the authorized send binding";

// Reads the envelope's payload and compares it with the binding for the binding's "kind"
// ("noncustodial" or "balance_route"), which it returns. InvalidSigningRequest for a payload
// that does not read, amounts that overflow, a missing kind or recipient output; InvalidPsbt
// with kApprovalBindingMismatch for any other kind and for every mismatch.
Result<std::string> check_approval_against_binding(const json::Value& binding,
                                                   const bitcoin::ApprovalEnvelope& envelope);

}  // namespace velmorant::ipc
