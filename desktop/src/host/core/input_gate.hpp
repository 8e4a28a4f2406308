#pragma once
// The order of a person's input, kept across the web view.
//
// WebKit hands the page a key only once the page has handled the one before it, but it sends a
// pointer press on at once: a click made right after a burst of typing would reach the page
// before the keys still queued, and the keys would land in the field the click moved to. The
// gate keeps the order: it counts the keys handed to the view and the keys the page reports it
// has been given, and holds a pointer press (and everything after it, keys included) while keys
// handed over before it are still on their way. Held input goes on in its order as soon as the
// page has caught up; should the page stop reporting (a key the page never saw, a page that
// hangs), the gate gives up waiting after a bound without progress, so no click is lost or kept
// long. A press with no key pending goes through at once.
//
// No GTK here: the window layer (host/input_order) feeds it, identifying events by number.
#include <cstdint>
#include <deque>
#include <optional>

namespace velmorant::host {

enum class InputKind {
  Key,      // a key press or release the view hands to the page
  Press,    // a pointer button press or touch begin: waits for the keys before it
  Pointer,  // any other pointer event: motion, release, scroll, crossing
};

class InputGate {
 public:
  using Id = std::uint64_t;

  // A new event: true when it may go to the view now (a key is then counted as handed over),
  // false when the gate keeps it; take it back with next_ready() once it may go.
  bool admit(InputKind kind, Id id);

  // The oldest held event that may go now, in order (a key is counted as handed over); none
  // while the oldest waits for the page.
  std::optional<Id> next_ready();

  // The page reports the number of key events it has been given since its document started.
  // True when that is progress (the count grew).
  bool page_received(std::uint64_t count);

  // A new document in the view: both counts start again.
  void page_restarted();

  // The page stopped reporting: whatever it has not confirmed is taken as delivered, so held
  // events go on (next_ready) and later clicks are not held for keys it never saw.
  void give_up();

  bool keys_pending() const { return received_ < handed_; }
  bool holding() const { return !held_.empty(); }
  std::size_t held_count() const { return held_.size(); }

 private:
  struct Held {
    InputKind kind;
    Id id;
  };
  std::deque<Held> held_;
  std::uint64_t handed_ = 0;    // key events handed to the view
  std::uint64_t received_ = 0;  // key events the page reported
};

}  // namespace velmorant::host
