#pragma once
// The script injected at document start into the top frame of every app-origin page. It
// defines, before any page script runs:
//   window.__VELMORANT_DESKTOP__  true (the desktop-shell flag)
//   window.__VELMORANT_HOST__     { invoke(name, args) -> Promise, listen(event, handler) -> Promise<unlisten> }
// invoke resolves with the command's value or rejects with its failure text (a plain string);
// listen's handler receives { event, id, payload } for each event pushed by the native side.
//
// Every message carries the channel token, a random value of this process that only this
// script knows. The raw message channel reaches every frame (child frames, sandboxed ones
// included), but this script runs in the top frame only: a message without the token did not
// come from it and is refused.
#include <string>
#include <string_view>

namespace velmorant::host {

// Name of the WebKit script-message handler that carries invocations.
inline constexpr std::string_view message_handler_name = "velmorant";

// The script with the channel token (hexadecimal digits) built in.
std::string host_object_script(std::string_view channel_token);

// A new channel token: 32 random bytes as 64 hexadecimal digits; empty when the system has no
// randomness to give (every message is then refused).
std::string new_channel_token();

}  // namespace velmorant::host
