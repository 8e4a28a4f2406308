/*
 * Turns a command's result or error into one reply envelope and hands it to the sink, at most once
 * per call.
 */
#include "host/invocation.hpp"

#include "common/wipe.hpp"
#include "host/core/envelope.hpp"

namespace velmorant::host {

Responder::Responder(Sink sink) : shared_(std::make_unique<Shared>()) { shared_->sink = std::move(sink); }

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    // The call being replaced is answered first, while its sink still exists.
    if (shared_ && !shared_->answered.load()) send(error_envelope(command_dropped_text));
    shared_ = std::move(other.shared_);
  }
  return *this;
}

Responder::~Responder() {
  if (shared_ && !shared_->answered.load()) send(error_envelope(command_dropped_text));
}

void Responder::send(std::string envelope) {
  // The exchange tests and sets in one step, so of two racing threads only one reaches the sink.
  if (!shared_ || shared_->answered.exchange(true)) {
    wipe_string(envelope);
    return;
  }
  shared_->sink(std::move(envelope));
}

void Responder::resolve(std::string json_value) {
  std::string envelope = ok_envelope(json_value);
  wipe_string(json_value);
  send(std::move(envelope));
}

void Responder::reject(std::string text) { send(error_envelope(text)); }

// A moved-from responder has no shared state and counts as answered.
bool Responder::answered() const { return !shared_ || shared_->answered.load(); }

}  // namespace velmorant::host
