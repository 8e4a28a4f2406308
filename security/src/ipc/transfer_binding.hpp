#pragma once
// Whether an authorization binding describes exactly the transfer intent about to be signed.
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "signing/bitcoin_withdrawal_intent.hpp"
#include "signing/transaction_intent.hpp"

namespace velmorant::ipc {

// Lowercase hex SHA-256 of an intent's canonical text.
std::string intent_digest(std::string_view canonical_text);

// The decimal sum of two decimal texts read as unsigned 128-bit integers (digits only), or
// nullopt when either is not such a number or the sum overflows.
std::optional<std::string> decimal_sum_u128(std::string_view a, std::string_view b);

// "private": every member the service binds, from "kind" to "intentDigest", in that order.
bool private_binding_matches(const json::Value& binding, const TransactionIntent& intent,
                             std::string_view digest, std::string_view total_debit_sats);

// "pooled": "kind", "walletId", "recipient", "amountSats", "intentDigest".
bool pooled_binding_matches(const json::Value& binding, const BitcoinWithdrawalIntent& intent,
                            std::string_view digest);

}  // namespace velmorant::ipc
