#pragma once
// The scripts injected at document start into the top frame of every app-origin page.
//
// The host object script runs in the page's own world and defines, before any page script runs:
//   window.__VELMORANT_DESKTOP__  true (the desktop-shell flag)
//   window.__VELMORANT_HOST__     { invoke(name, args) -> Promise, listen(event, handler) -> Promise<unlisten> }
// invoke resolves with the command's value or rejects with its failure text (a plain string);
// listen's handler receives { event, id, payload } for each event pushed by the native side
// (events are evaluated in the page's world).
//
// The native message channel is registered in a separate script world (host_world_name), where
// page scripts cannot reach it: only the forwarder script, injected into that world, posts to
// it. The two scripts share a private port (a detached element handed over before any page
// script exists) and exchange string events on it. The forwarder measures every message before
// it posts it and answers one over the host's bound itself, so a huge message is never copied to
// the native side. Every message carries the channel token, a random value of this process that
// only the forwarder knows; the native side still refuses a message without it and checks the
// size again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant::host {

// Name of the WebKit script-message handler that carries invocations.
inline constexpr std::string_view message_handler_name = "velmorant";

// Name of the script-message handler (in host_world_name) on which the page reports the key and
// mouse button events it has been given.
inline constexpr std::string_view input_handler_name = "velmorantinput";

// The script world that holds the native message channel and the forwarder.
inline constexpr std::string_view host_world_name = "velmorant-host";

// The host object script (the page's world).
std::string host_object_script();

// The forwarder script (host_world_name), with the channel token (hexadecimal digits) built in.
std::string forwarder_script(std::string_view channel_token);

// The input report script (host_world_name), with the channel token built in: posts
// "<token>:<document>:<keys>:<buttons>" when its document starts and after every real key event
// and mouse button event the page is given (document: a random number of each document). It
// swallows the first key events of its document until the window tells it how many of them are
// stale (input_stale_call), then that many.
std::string input_report_script(std::string_view channel_token);

// What the input report script counted: its document and the key and button events it was given.
struct InputCounts {
  std::uint64_t document = 0;
  std::uint64_t keys = 0;
  std::uint64_t buttons = 0;
};
// "<document>:<keys>:<buttons>", each a number of at most 19 digits; nullopt for anything else.
std::optional<InputCounts> parse_input_counts(std::string_view text);

// Run in host_world_name: answers the input report script's counts as parse_input_counts reads
// them (the window asks when the page has reported nothing for a while).
inline constexpr std::string_view input_counts_call = "velmorantInputCounts()";

// Run in host_world_name: tells the document how many of its first key events are stale (handed
// to the view for the document before it, still on their way).
std::string input_stale_call(std::uint64_t document, std::uint64_t stale_keys);

// A new channel token: 32 random bytes as 64 hexadecimal digits; empty when the system has no
// randomness to give (every message is then refused).
std::string new_channel_token();

}  // namespace velmorant::host
