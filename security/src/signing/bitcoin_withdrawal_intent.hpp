#pragma once
// A "pooled" withdrawal of bitcoin to an on-chain address, and its canonical text: a tag
// line naming the network, then the fields as lines, the exact bytes the transaction key
// signs.
#include <cstdint>
#include <expected>
#include <string>

#include "common/json.hpp"
#include "error/security_error.hpp"

namespace velmorant {

struct BitcoinWithdrawalIntent {
  std::uint8_t protocol_version = 0;
  std::string network;
  std::string sender_wallet_id;
  std::string recipient;
  std::string amount_sats;
  std::uint16_t fee_bps = 0;
  std::string payment_intent_id;
  std::string nonce;
  std::string issued_at;
  std::string expires_at;
  std::string quote_id;
  std::string tier_id;
  std::string policy_version;
  std::string service_fee_sats;
  std::string network_fee_sats;
  std::string service_fee_cap_gbp_minor;
  std::string fee_rate_gbp_minor_per_btc;

  // "VELMORANT-BITCOIN-{MAINNET|SIGNET|REGTEST}-WITHDRAWAL-v1" and 17 field lines joined by
  // "\n", or InvalidSigningRequest when the network, the recipient address, the protocol
  // version, the fee or the amount breaks its rule.
  Result<std::string> canonical() const;

  friend bool operator==(const BitcoinWithdrawalIntent&, const BitcoinWithdrawalIntent&) = default;
};

inline constexpr std::uint16_t kMinWithdrawalFeeBps = 1;
inline constexpr std::uint16_t kMaxWithdrawalFeeBps = 1000;

// Reads the command's `intent` argument: a JSON object (unknown keys skipped, a known key
// given twice refused, every field required and none null) or an array of the 17 values in
// field order. A failure is the reader's message.
std::expected<BitcoinWithdrawalIntent, std::string> bitcoin_withdrawal_intent_from_json(
    const json::Value& value);

}  // namespace velmorant
