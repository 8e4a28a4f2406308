#include "host/core/host_script.hpp"

#include "common/codec.hpp"
#include "common/random.hpp"

namespace velmorant::host {

namespace {

constexpr std::string_view token_placeholder = "@CHANNEL_TOKEN@";

}  // namespace

std::string new_channel_token() {
  auto bytes = os_random::array<32>();
  if (!bytes) return {};
  return codec::hex_encode(ByteView(bytes->data(), bytes->size()));
}

std::string host_object_script(std::string_view channel_token) {
  static constexpr std::string_view script = R"JS((() => {
  "use strict";
  const token = "@CHANNEL_TOKEN@";
  if (Object.prototype.hasOwnProperty.call(window, "__VELMORANT_HOST__")) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.velmorant;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const text = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  const listeners = new Map();

  function invoke(cmd, args) {
    let message;
    try {
      if (typeof cmd !== "string") throw new TypeError("command name must be a string");
      message = { cmd: cmd, args: stringify(args === undefined ? {} : args), token: token };
    } catch (e) {
      return Promise.reject(text(e));
    }
    return post(message).then(
      (reply) => {
        const envelope = parse(reply);
        if (envelope && envelope.ok === true) return envelope.value;
        throw envelope && typeof envelope.error === "string" ? envelope.error : "invalid reply";
      },
      (e) => { throw text(e); });
  }

  // The subscription is live from the call on, so no event sent after it is missed; the
  // returned promise settles once the native side has accepted it.
  let nextKey = 1;
  function listen(event, handler) {
    if (typeof handler !== "function") return Promise.reject("handler must be a function");
    const name = String(event);
    const key = nextKey++;
    listeners.set(key, { event: name, handler: handler, id: undefined });
    return invoke("plugin:event|listen", { event: name }).then(
      (id) => {
        const entry = listeners.get(key);
        if (entry) entry.id = id;
        return () => {
          if (listeners.delete(key)) {
            invoke("plugin:event|unlisten", { event: name, eventId: id }).catch(() => {});
          }
        };
      },
      (e) => {
        listeners.delete(key);
        throw e;
      });
  }

  function deliver(event, payloadText) {
    let payload;
    try { payload = parse(payloadText); } catch (e) { return; }
    for (const entry of Array.from(listeners.values())) {
      if (entry.event !== event) continue;
      try { entry.handler({ event: event, id: entry.id, payload: payload }); }
      catch (e) { console.error(e); }
    }
  }

  const host = Object.freeze({ invoke: invoke, listen: listen, __deliver: deliver });
  Object.defineProperty(window, "__VELMORANT_HOST__", { value: host, enumerable: false, configurable: false, writable: false });
  Object.defineProperty(window, "__VELMORANT_DESKTOP__", { value: true, enumerable: false, configurable: false, writable: false });
})();
)JS";
  std::string out(script);
  out.replace(out.find(token_placeholder), token_placeholder.size(), channel_token);
  return out;
}

}  // namespace velmorant::host
