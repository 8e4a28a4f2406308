#pragma once
// What the native side says to the page: reply envelopes and event delivery scripts.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmorant::host {

// {"ok":true,"value":<json_value>}; json_value must be one JSON value (the command layer's
// serialised result).
std::string ok_envelope(std::string_view json_value);

// {"ok":false,"error":"<text>"}: the page's call rejects with exactly this text.
std::string error_envelope(std::string_view text);

// A JSON string literal of text (UTF-8 in, escapes as needed; invalid UTF-8 is replaced).
std::string json_string(std::string_view text);

// Script that hands one event to the page's host object, if the page has one.
std::string event_script(std::string_view event, std::string_view payload_json);

// Failure texts of the host itself.
std::string command_not_found(std::string_view name);
inline constexpr std::string_view invalid_message_text = "invalid invoke message";
inline constexpr std::string_view message_too_large_text = "invoke message too large";

// The largest command message the host accepts: its name and its argument text together, in
// UTF-8 bytes (1.25 MiB). The largest real messages, a signing request with its approval and
// PSBT or a contact list, fit within the command layer's own argument bounds, under this. A
// larger message is refused from its length alone, before any of it is copied or parsed.
inline constexpr std::size_t kMaxInvokeMessageBytes = std::size_t{1280} << 10;
inline constexpr std::string_view command_dropped_text = "command ended without an answer";

}  // namespace velmorant::host
