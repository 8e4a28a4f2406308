#pragma once
// The wallet service's send authorization: a JSON record, carried as URL-safe base64 without
// padding, whose signature (standard base64, padded) is an Ed25519 signature by the service's
// send-authorization key over a fixed nine-line text built from the other eight members.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace velmorant::ipc {

inline constexpr std::string_view kSendAuthorizationTag = "VELMORANT-BITCOIN-SEND-AUTH-v1";

struct SendAuthorizationToken {
  std::string authorization_id;  // "authorizationId"
  std::string wallet_id;         // "walletId": the service-side wallet
  std::string device_id;         // "deviceId"
  std::string kind;              // "private", "noncustodial", "balance_route" or "pooled"
  std::string binding_hash;      // "bindingHash"
  std::int64_t issued_at_unix_ms = 0;
  std::int64_t expires_at_unix_ms = 0;
  bool requires_totp = false;  // "requiresTotp": signed, not otherwise examined
  std::string signature;       // standard base64 of 64 bytes
};

// Reads the record: an object with all nine members (unknown members skipped, a member given
// twice refused) or an array of the nine values in order. Texts are JSON strings, the times
// JSON integers in the signed 64-bit range, requiresTotp a boolean. A failure is a message.
std::expected<SendAuthorizationToken, std::string> read_send_authorization_token(const json::Value& value);

// Longest token text taken from the page. A real token is under 1 KiB.
inline constexpr std::size_t kMaxSendAuthorizationTokenBytes = 16384;

// The token as it travels: URL-safe base64 without padding (strict) of exactly one JSON value,
// at most kMaxSendAuthorizationTokenBytes long.
std::expected<SendAuthorizationToken, std::string> decode_send_authorization_token(std::string_view text);

// The nine lines the service signs, joined by line feeds, no line feed at the end; values
// inserted exactly as read.
std::string send_authorization_signed_text(const SendAuthorizationToken& token);

// Whether the signature member decodes (canonical padded base64) to 64 bytes, the key is a
// curve point and the signature verifies over the signed text (RFC 8032, not strict).
bool send_authorization_signature_valid(const SendAuthorizationToken& token,
                                        const std::array<std::uint8_t, 32>& key);

}  // namespace velmorant::ipc
