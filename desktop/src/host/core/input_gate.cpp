#include "host/core/input_gate.hpp"

#include <algorithm>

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

bool InputGate::admit(InputKind kind, Id id, bool to_page) {
  if (!to_page) return true;
  if (held_.empty() && may_go(kind)) {
    hand_over(kind);
    return true;
  }
  held_.push_back({kind, id});
  return false;
}

std::optional<InputGate::Next> InputGate::next_ready(bool head_to_page) {
  if (held_.empty()) return std::nullopt;
  const Held head = held_.front();
  // Behind a held event everything waits, motion included, so nothing overtakes it; once at
  // the head, only a key or a press can still be waiting.
  if (head_to_page && !may_go(head.kind)) return std::nullopt;
  held_.pop_front();
  if (held_.empty()) quiet_answers_ = 0;
  if (!head_to_page) return Next{head.id, false};
  hand_over(head.kind);
  return Next{head.id, true};
}

InputGate::Heard InputGate::page_received(std::uint64_t document, std::uint64_t keys, std::uint64_t buttons) {
  Heard heard;
  if (document_ != document) {
    // A new document: what the last one confirmed is final (its reports all came before this
    // one's first). Keys handed over beyond that are still on their way, to this document.
    document_ = document;
    heard.stale_keys = keys_.handed - keys_.received;
    keys_.base = keys_.received;
    buttons_.base = buttons_.received;
  }
  const std::uint64_t total_keys = keys_.base + keys;
  const std::uint64_t total_buttons = buttons_.base + buttons;
  heard.progress = total_keys > keys_.received || total_buttons > buttons_.received;
  if (heard.progress) quiet_answers_ = 0;
  keys_.received = std::max(keys_.received, total_keys);
  buttons_.received = std::max(buttons_.received, total_buttons);
  // Input the page got that was not handed over here (another source, such as test
  // automation) leaves no debt behind.
  if (keys_.handed < keys_.received) keys_.handed = keys_.received;
  if (buttons_.handed < buttons_.received) buttons_.handed = buttons_.received;
  return heard;
}

void InputGate::probe_sent() {
  probe_keys_ = keys_.received;
  probe_buttons_ = buttons_.received;
}

InputGate::AfterProbe InputGate::probe_answered() {
  const bool progress = keys_.received > probe_keys_ || buttons_.received > probe_buttons_;
  if (progress || !(keys_pending() || buttons_pending())) {
    quiet_answers_ = 0;
    return AfterProbe::Wait;
  }
  // One quiet answer is not enough: WebKit hands the page its next queued event only once the
  // page is done with the one before, so the answer may have come just ahead of it. A second
  // probe goes out after that event and is answered after the page has it.
  if (++quiet_answers_ < 2) return AfterProbe::AskAgain;
  give_up();
  return AfterProbe::GaveUp;
}

void InputGate::give_up() {
  quiet_answers_ = 0;
  keys_.handed = keys_.received;
  buttons_.handed = buttons_.received;
}

}  // namespace velmorant::host
