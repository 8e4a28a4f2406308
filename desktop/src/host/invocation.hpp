#pragma once
// One command call from the page, as the host hands it to the command layer.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/secret.hpp"

namespace velmorant::host {

// Sends exactly one answer back to the calling page. Movable to any thread; answering from a
// worker thread is safe (the host posts the reply to the main loop). The first answer wins;
// later ones are ignored. A responder dropped without answering answers the page with
// "command ended without an answer".
class Responder {
 public:
  // Receives the reply envelope text: {"ok":true,"value":...} or {"ok":false,"error":"..."}.
  using Sink = std::function<void(std::string envelope)>;

  explicit Responder(Sink sink);
  Responder(Responder&&) noexcept = default;
  Responder& operator=(Responder&&) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  // json_value: one JSON value ("null", "\"text\"", "{...}"). Wiped after use.
  void resolve(std::string json_value);
  // The page's call rejects with exactly this text.
  void reject(std::string text);
  bool answered() const;

 private:
  void send(std::string envelope);
  struct Shared {
    Sink sink;
    std::atomic<bool> answered{false};
  };
  std::unique_ptr<Shared> shared_;
};

struct Invocation {
  std::string name;    // the command name as the page sent it
  Secret args;         // the JSON text of the argument object as the page sent it (may hold secrets)
  std::string window;  // label of the calling window
  Responder responder;
};

class App;

// The command layer's entry point. Returns false, leaving the invocation untouched, when it
// does not handle the name (the host then answers "Command <name> not found"); returns true
// when it took the call, answering now or later through invocation.responder.
using InvokeHandler = std::function<bool(const App& app, Invocation& invocation)>;

}  // namespace velmorant::host
