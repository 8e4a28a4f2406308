#pragma once
// Helpers every service-signed record and send authorization leans on: the canonical text
// of a JSON value, the binding hash, the binding's expiry, the wall clock in Unix
// milliseconds and the decoding of a pinned service key.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "error/security_error.hpp"

namespace velmorant::ipc {

inline constexpr std::string_view kBindingHashTag = "VELMORANT-BITCOIN-SEND-AUTH-BINDING-v1";

// Members sorted by key bytes at every level (a repeated member keeps its later value),
// no white space, numbers and strings as the JSON writer writes them.
std::string canonical_json(const json::Value& value);

// Milliseconds since 1970 of the given wall-clock reading; InvalidSigningRequest before
// 1970 or past the signed 64-bit range.
Result<std::int64_t> now_unix_ms(std::chrono::system_clock::time_point now);
Result<std::int64_t> now_unix_ms();

// "expiresAt" of a binding object: whole seconds (at most 10000000000) or an RFC 3339 text.
std::optional<std::int64_t> binding_expiry_unix_ms(const json::Value& binding);

// Unix milliseconds of an RFC 3339 timestamp (fraction truncated to milliseconds).
std::optional<std::int64_t> parse_rfc3339_unix_ms(std::string_view text);

// Longest binding text taken from the page. A real binding is a few hundred bytes; 64 KiB
// leaves room for any approved send while keeping a hostile text cheap to refuse.
inline constexpr std::size_t kMaxBindingBytes = 65536;

// Lowercase hex SHA-256 of the tag line and the canonical text of the binding.
// InvalidSigningRequest for a text that is not one JSON value or is longer than kMaxBindingBytes.
Result<std::string> authorization_binding_hash(std::string_view binding_text);

// Failure codes of a pinned key: the send-rejection reasons PinnedKeyMissing and SignatureInvalid.
// A key that is not a curve point of large order (ed25519::is_strong_public_key) is malformed.
inline constexpr std::uint8_t kPinnedKeyMissing = 1;
inline constexpr std::uint8_t kPinnedKeyMalformed = 2;
std::expected<std::array<std::uint8_t, 32>, std::uint8_t> load_pinned_approval_key(
    const std::optional<std::string>& key_text);

}  // namespace velmorant::ipc
