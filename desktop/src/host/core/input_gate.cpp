#include "host/core/input_gate.hpp"

namespace velmorant::host {

bool InputGate::admit(InputKind kind, Id id) {
  if (held_.empty() && !(kind == InputKind::Press && keys_pending())) {
    if (kind == InputKind::Key) ++handed_;
    return true;
  }
  held_.push_back({kind, id});
  return false;
}

std::optional<InputGate::Id> InputGate::next_ready() {
  if (held_.empty()) return std::nullopt;
  const Held head = held_.front();
  // Keys keep their own order inside the view; pointer events wait until the page has every
  // key handed over before them.
  if (head.kind != InputKind::Key && keys_pending()) return std::nullopt;
  held_.pop_front();
  if (head.kind == InputKind::Key) ++handed_;
  return head.id;
}

bool InputGate::page_received(std::uint64_t count) {
  const bool progress = count > received_;
  received_ = count;
  // Keys the page got that were not handed over here (another source of input, such as test
  // automation) leave no debt behind.
  if (handed_ < received_) handed_ = received_;
  return progress;
}

void InputGate::page_restarted() {
  handed_ = 0;
  received_ = 0;
}

void InputGate::give_up() { handed_ = received_; }

}  // namespace velmorant::host
