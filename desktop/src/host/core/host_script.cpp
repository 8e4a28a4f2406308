#include "host/core/host_script.hpp"

#include "common/codec.hpp"
#include "common/random.hpp"
#include "host/core/envelope.hpp"

namespace velmorant::host {

namespace {

// The failure of a call made when the host object found no forwarder (never in a sound page).
constexpr std::string_view no_channel_text = "invoke channel unavailable";

void replace_once(std::string& text, std::string_view placeholder, std::string_view value) {
  text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

std::string new_channel_token() {
  auto bytes = os_random::array<32>();
  if (!bytes) return {};
  return codec::hex_encode(ByteView(bytes->data(), bytes->size()));
}

// The host object and the forwarder meet once, at document start, before any page script
// exists: the host object offers its port (a detached element only the two scripts ever hold) in
// an event on the document, the forwarder takes it and answers on the port. Whichever of the two
// scripts runs first, the second one completes the meeting; both then stop listening on the
// document. Requests and replies are events on the port whose details are plain strings (the
// only values that cross between the worlds unchanged).
std::string host_object_script() {
  static constexpr std::string_view script = R"JS((() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__VELMORANT_HOST__")) return;
  const doc = document;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const MakeEvent = Event;
  const MakeCustomEvent = CustomEvent;
  const MakeMouseEvent = MouseEvent;
  const MakePromise = Promise;
  const call = Function.prototype.call;
  const listenOn = call.bind(EventTarget.prototype.addEventListener);
  const unlistenOn = call.bind(EventTarget.prototype.removeEventListener);
  const dispatchOn = call.bind(EventTarget.prototype.dispatchEvent);
  const detailOf = call.bind(Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get);
  const indexOf = call.bind(String.prototype.indexOf);
  const slice = call.bind(String.prototype.slice);
  const limit = @MESSAGE_LIMIT@;
  const tooLarge = "@TOO_LARGE@";
  const noChannel = "@NO_CHANNEL@";
  const text = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  const port = doc.createElement("velmorant-port");
  const pending = new Map();
  const mapGet = call.bind(Map.prototype.get);
  const mapSet = call.bind(Map.prototype.set);
  const mapDelete = call.bind(Map.prototype.delete);
  let connected = false;
  let nextId = 1;

  listenOn(port, "velmorant-forwarder-ack", () => { connected = true; });
  // A reply: "<id>:<1 for a reply, 0 for a failure>:<reply envelope or failure text>".
  listenOn(port, "velmorant-reply", (event) => {
    const detail = detailOf(event);
    if (typeof detail !== "string") return;
    const colon = indexOf(detail, ":");
    const id = +slice(detail, 0, colon);
    const waiter = mapGet(pending, id);
    if (colon < 1 || !waiter) return;
    mapDelete(pending, id);
    const body = slice(detail, colon + 3);
    if (slice(detail, colon + 1, colon + 2) !== "1") { waiter.reject(body); return; }
    let envelope;
    try { envelope = parse(body); } catch (e) { waiter.reject("invalid reply"); return; }
    if (envelope && envelope.ok === true) waiter.resolve(envelope.value);
    else waiter.reject(envelope && typeof envelope.error === "string" ? envelope.error : "invalid reply");
  });
  const offer = () => { dispatchOn(doc, new MakeMouseEvent("velmorant-host-offer", { relatedTarget: port })); };
  const onReady = () => {
    unlistenOn(doc, "velmorant-forwarder-ready", onReady, true);
    if (!connected) offer();
  };
  offer();
  if (!connected) listenOn(doc, "velmorant-forwarder-ready", onReady, true);

  function invoke(cmd, args) {
    let request;
    try {
      if (typeof cmd !== "string") throw new TypeError("command name must be a string");
      const argsText = stringify(args === undefined ? {} : args);
      if (typeof argsText !== "string") throw new TypeError("arguments must be JSON values");
      // Measured here, before anything is handed on; the host measures again.
      if (cmd.length > limit || argsText.length > limit - cmd.length) return MakePromise.reject(tooLarge);
      if (!connected) return MakePromise.reject(noChannel);
      const id = nextId++;
      request = { id: id, detail: id + ":" + cmd.length + ":" + cmd + argsText };
    } catch (e) {
      return MakePromise.reject(text(e));
    }
    return new MakePromise((resolve, reject) => {
      mapSet(pending, request.id, { resolve: resolve, reject: reject });
      dispatchOn(port, new MakeCustomEvent("velmorant-request", { detail: request.detail }));
    });
  }

  // The subscription is live from the call on, so no event sent after it is missed; the
  // returned promise settles once the native side has accepted it.
  const listeners = new Map();
  let nextKey = 1;
  function listen(event, handler) {
    if (typeof handler !== "function") return MakePromise.reject("handler must be a function");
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
  replace_once(out, "@MESSAGE_LIMIT@", std::to_string(kMaxInvokeMessageBytes));
  replace_once(out, "@TOO_LARGE@", message_too_large_text);
  replace_once(out, "@NO_CHANNEL@", no_channel_text);
  return out;
}

std::string forwarder_script(std::string_view channel_token) {
  static constexpr std::string_view script = R"JS((() => {
  "use strict";
  const token = "@CHANNEL_TOKEN@";
  const limit = @MESSAGE_LIMIT@;
  const tooLarge = '@TOO_LARGE_ENVELOPE@';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.velmorant;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const doc = document;
  const text = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  let port = null;

  const answer = (id, ok, body) => {
    port.dispatchEvent(new CustomEvent("velmorant-reply", { detail: id + (ok ? ":1:" : ":0:") + body }));
  };
  // A request: "<id>:<length of the name>:<name><argument text>". Its length is known without
  // reading it: one over the host's bound is answered here and never crosses to the host.
  const onRequest = (event) => {
    const detail = event.detail;
    if (typeof detail !== "string" || detail.length < 4) return;
    const head = detail.slice(0, 48);
    const first = head.indexOf(":");
    const second = head.indexOf(":", first + 1);
    if (first < 1 || second < 0) return;
    const id = head.slice(0, first);
    const nameLength = +head.slice(first + 1, second);
    const bodyLength = detail.length - second - 1;
    if (!(nameLength >= 0 && nameLength <= bodyLength)) return;
    if (bodyLength > limit) { answer(id, true, tooLarge); return; }
    const message = { cmd: detail.substr(second + 1, nameLength), args: detail.slice(second + 1 + nameLength), token: token };
    post(message).then((reply) => answer(id, true, String(reply)), (e) => answer(id, false, text(e)));
  };
  const onOffer = (event) => {
    const offered = event.relatedTarget;
    if (port !== null || !(offered instanceof Element)) return;
    port = offered;
    doc.removeEventListener("velmorant-host-offer", onOffer, true);
    port.addEventListener("velmorant-request", onRequest);
    port.dispatchEvent(new Event("velmorant-forwarder-ack"));
  };
  doc.addEventListener("velmorant-host-offer", onOffer, true);
  if (port === null) doc.dispatchEvent(new Event("velmorant-forwarder-ready"));
})();
)JS";
  std::string out(script);
  replace_once(out, "@CHANNEL_TOKEN@", channel_token);
  replace_once(out, "@MESSAGE_LIMIT@", std::to_string(kMaxInvokeMessageBytes));
  replace_once(out, "@TOO_LARGE_ENVELOPE@", error_envelope(message_too_large_text));
  return out;
}

// Counts the key events and the mouse button events (pointerdown and pointerup: a page may
// cancel the mouse events that follow them) the page is given, the real ones only (isTrusted),
// and reports both counts when its document starts and after each event, so the window knows
// which of them the page has and can hold input made after input still on its way
// (host/input_order). Registered before any page script, on the window in the capture phase, it
// hears each event first; from its own world, no page script can silence or imitate it.
//
// Keys handed to the view for the document before this one may still be on their way when this
// one starts; they were meant for that document, not this. Until the window has said how many
// there are (it answers the first report), every key is taken to be one of them; each of them is
// counted, then stopped before any page listener and its default action (no text lands).
std::string input_report_script(std::string_view channel_token) {
  static constexpr std::string_view script = R"JS((() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.@INPUT_HANDLER@;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const prefix = "@CHANNEL_TOKEN@:";
  const random = crypto.getRandomValues(new Uint32Array(2));
  const documentId = String((random[0] % 0x100000) * 0x100000000 + random[1]);
  let keys = 0;
  let buttons = 0;
  let stale = null;
  let swallowed = 0;
  const counts = () => documentId + ":" + keys + ":" + buttons;
  const report = () => post(prefix + counts());
  const key = (event) => {
    if (!event.isTrusted) return;
    keys += 1;
    if (stale === null || swallowed < stale) {
      swallowed += 1;
      event.preventDefault();
      event.stopImmediatePropagation();
    }
    report();
  };
  const button = (event) => {
    if (!event.isTrusted || event.pointerType !== "mouse") return;
    buttons += 1;
    report();
  };
  globalThis.velmorantInputCounts = counts;
  globalThis.velmorantInputStale = (id, count) => {
    if (id === documentId && stale === null) stale = count;
  };
  window.addEventListener("keydown", key, true);
  window.addEventListener("keyup", key, true);
  window.addEventListener("pointerdown", button, true);
  window.addEventListener("pointerup", button, true);
  report();
})();
)JS";
  std::string out(script);
  replace_once(out, "@INPUT_HANDLER@", input_handler_name);
  replace_once(out, "@CHANNEL_TOKEN@", channel_token);
  return out;
}

namespace {

// A number of at most 19 digits; nullopt for anything else.
std::optional<std::uint64_t> count_text(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

std::optional<InputCounts> parse_input_counts(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto document = count_text(text.substr(0, first));
  const auto keys = count_text(text.substr(first + 1, second - first - 1));
  const auto buttons = count_text(text.substr(second + 1));
  if (!document || !keys || !buttons) return std::nullopt;
  return InputCounts{*document, *keys, *buttons};
}

std::string input_stale_call(std::uint64_t document, std::uint64_t stale_keys) {
  return "velmorantInputStale(\"" + std::to_string(document) + "\", " + std::to_string(stale_keys) + ")";
}

}  // namespace velmorant::host
