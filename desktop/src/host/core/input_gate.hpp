#pragma once
// The order of a person's input, kept across the web view.
//
// WebKit keeps keys in order among themselves and pointer events among themselves, but not the
// one against the other: it hands the page a key only once the page has handled the one before
// it, and a pointer event only once the page has handled the previous pointer event. A click
// made right after a burst of typing reaches the page before the keys still queued (they land in
// the field the click moved to), and keys typed right after a click can overtake it while mouse
// motion is still queued (they land in the field the click was leaving). The gate keeps the
// order: it counts the keys and the pointer buttons handed to the view and those the page reports
// it has been given, holds a pointer press while keys handed over before it are on their way, and
// holds a key while pointer buttons handed over before it are on their way; whatever comes after
// a held event is held behind it. Held input goes on in its order as soon as the page has caught
// up; should the page stop reporting (input the page never saw, a page that hangs), the gate gives
// up waiting after a bound without progress, so no input is lost or kept long. Input with nothing
// of the other kind on its way goes through at once.
//
// No GTK here: the window layer (host/input_order) feeds it, identifying events by number.
#include <cstdint>
#include <deque>
#include <optional>

namespace velmorant::host {

enum class InputKind {
  Key,      // a key press or release the view hands to the page
  Press,    // a pointer button press: waits for the keys before it
  Release,  // a pointer button release
  Pointer,  // any other pointer event: motion, scroll, crossing, touch
};

class InputGate {
 public:
  using Id = std::uint64_t;

  // A new event: true when it may go to the view now (it is then counted as handed over),
  // false when the gate keeps it; take it back with next_ready() once it may go.
  bool admit(InputKind kind, Id id);

  // The oldest held event that may go now, in order (counted as handed over); none while the
  // oldest waits for the page.
  std::optional<Id> next_ready();

  // The page reports the numbers of key events and of pointer button events (presses and
  // releases) it has been given since its document started. True when that is progress.
  bool page_received(std::uint64_t keys, std::uint64_t buttons);

  // A new document in the view: every count starts again.
  void page_restarted();

  // The page stopped reporting: whatever it has not confirmed is taken as delivered, so held
  // events go on (next_ready) and later input is not held for events it never saw.
  void give_up();

  bool keys_pending() const { return keys_.pending(); }
  bool buttons_pending() const { return buttons_.pending(); }
  bool holding() const { return !held_.empty(); }
  std::size_t held_count() const { return held_.size(); }

 private:
  struct Count {
    std::uint64_t handed = 0;    // handed to the view
    std::uint64_t received = 0;  // reported by the page
    bool pending() const { return received < handed; }
  };
  struct Held {
    InputKind kind;
    Id id;
  };
  bool may_go(InputKind kind) const;
  void hand_over(InputKind kind);

  std::deque<Held> held_;
  Count keys_;
  Count buttons_;
};

}  // namespace velmorant::host
