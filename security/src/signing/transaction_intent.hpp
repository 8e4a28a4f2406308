#pragma once
// A "private" transfer inside the service, as the page asks for it to be signed, and its
// canonical text: the exact bytes the transaction key signs and the service verifies.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "common/json.hpp"
#include "error/security_error.hpp"

namespace velmorant {

struct TransactionIntent {
  std::uint8_t protocol_version = 0;
  std::string network;
  std::string sender_wallet_id;
  std::string recipient;
  std::string amount_sats;
  std::uint16_t fee_bps = 0;
  std::string service_fee_sats;
  std::string fee_rate_gbp_minor_per_btc;
  std::optional<std::string> fee_exemption_revision;
  std::optional<bool> fee_exempt;
  std::string tier_id;
  std::uint32_t completion_delay_seconds = 0;
  std::string timing_text;
  bool internal_fee_enabled = false;
  std::string fee_policy_version;
  std::string payment_intent_id;
  std::string nonce;
  std::string issued_at;
  std::string expires_at;

  // The 17 lines (19 with the fee exemption pair) joined by "\n", or InvalidSigningRequest
  // when a field breaks its rule. The same intent always gives the same bytes.
  Result<std::string> canonical() const;

  friend bool operator==(const TransactionIntent&, const TransactionIntent&) = default;
};

inline constexpr std::string_view kPrivateTransferNetwork = "velmorant-test";
inline constexpr std::uint16_t kMaxPrivateFeeBps = 10000;
inline constexpr std::uint32_t kMaxCompletionDelaySeconds = 2592000;  // 30 days
inline constexpr std::size_t kMaxIntentLabelBytes = 120;              // tier_id, timing_text

// Reads the command's `intent` argument: a JSON object (unknown keys skipped, a known key
// given twice refused) or an array of the 19 values in field order. A failure is the
// reader's message, an error of the argument rather than a SecurityError.
std::expected<TransactionIntent, std::string> transaction_intent_from_json(const json::Value& value);

}  // namespace velmorant
