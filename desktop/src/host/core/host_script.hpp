#pragma once
// The script injected at document start into the top frame of every app-origin page. It
// defines, before any page script runs:
//   window.__VELMORANT_DESKTOP__  true (the desktop-shell flag)
//   window.__VELMORANT_HOST__     { invoke(name, args) -> Promise, listen(event, handler) -> Promise<unlisten> }
// invoke resolves with the command's value or rejects with its failure text (a plain string);
// listen's handler receives { event, id, payload } for each event pushed by the native side.
#include <string_view>

namespace velmorant::host {

// Name of the WebKit script-message handler that carries invocations.
inline constexpr std::string_view message_handler_name = "velmorant";

std::string_view host_object_script();

}  // namespace velmorant::host
