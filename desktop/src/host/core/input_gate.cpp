#include "host/core/input_gate.hpp"

namespace velmorant::host {

// Each kind keeps its own order inside the view; across kinds, a key waits for the buttons
// before it, and a press for the keys before it.
bool InputGate::may_go(InputKind kind) const {
  switch (kind) {
    case InputKind::Key: return !buttons_pending();
    case InputKind::Press: return !keys_pending();
    case InputKind::Release:
    case InputKind::Pointer: return true;
  }
  return true;
}

void InputGate::hand_over(InputKind kind) {
  if (kind == InputKind::Key) ++keys_.handed;
  if (kind == InputKind::Press || kind == InputKind::Release) ++buttons_.handed;
}

bool InputGate::admit(InputKind kind, Id id) {
  if (held_.empty() && may_go(kind)) {
    hand_over(kind);
    return true;
  }
  held_.push_back({kind, id});
  return false;
}

std::optional<InputGate::Id> InputGate::next_ready() {
  if (held_.empty()) return std::nullopt;
  const Held head = held_.front();
  // Behind a held event everything waits, motion included, so nothing overtakes it; once at
  // the head, only a key or a press can still be waiting.
  if (!may_go(head.kind)) return std::nullopt;
  held_.pop_front();
  hand_over(head.kind);
  return head.id;
}

bool InputGate::page_received(std::uint64_t keys, std::uint64_t buttons) {
  const bool progress = keys > keys_.received || buttons > buttons_.received;
  keys_.received = keys;
  buttons_.received = buttons;
  // Input the page got that was not handed over here (another source, such as test
  // automation) leaves no debt behind.
  if (keys_.handed < keys_.received) keys_.handed = keys_.received;
  if (buttons_.handed < buttons_.received) buttons_.handed = buttons_.received;
  return progress;
}

void InputGate::page_restarted() { keys_ = buttons_ = Count{}; }

void InputGate::give_up() {
  keys_.handed = keys_.received;
  buttons_.handed = buttons_.received;
}

}  // namespace velmorant::host
