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
// up. Input with nothing of the other kind on its way goes through at once.
//
// Only input that reaches the page is owed: what a menu, a dialog or another grab takes is
// neither counted nor held, and a held event that such a grab would now take is dropped rather
// than handed to it.
//
// A page that is only slow keeps its input held for as long as it is working through it. When it
// reports nothing for a while, the window asks it for its counts (a probe): no answer means the
// page is busy, and input stays held; two answers in a row without progress mean what is owed
// will not come (input the page never saw), and it is taken as delivered. A page that neither
// answers nor progresses is given up on after a last, long bound.
//
// Counts are per document; the gate adds them up across documents. Keys handed over for a
// document that were still on their way when the next one started are stale: the new document
// is told how many, and swallows them.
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

  // A new event. to_page: it would reach the page now (no grab takes it). True when it may go
  // now (counted as handed over when it reaches the page); false when the gate keeps it: take it
  // back with next_ready() once it may go. Input that does not reach the page is never held.
  bool admit(InputKind kind, Id id, bool to_page = true);

  struct Next {
    Id id;
    bool deliver;  // false: a grab would take it now; drop it
  };
  // The oldest held event, once it may go (counted as handed over), or at once when it would no
  // longer reach the page (head_to_page false: dropped, never counted); none while the oldest
  // waits for the page.
  std::optional<Next> next_ready(bool head_to_page = true);

  struct Heard {
    bool progress = false;
    // The page's first word from a new document: how many of its first key events are stale
    // (handed over before it started, still on their way), for it to swallow.
    std::optional<std::uint64_t> stale_keys;
  };
  // The page reports, for its document (an id of its own), the numbers of key events and of
  // pointer button events (presses and releases) it has been given since that document started.
  Heard page_received(std::uint64_t document, std::uint64_t keys, std::uint64_t buttons);

  // No progress for a while with input held: the window asks the page for its counts.
  void probe_sent();
  enum class AfterProbe {
    Wait,      // the page has moved on since the probe went out (or owes nothing): keep waiting
    AskAgain,  // no progress yet: ask once more, after whatever WebKit still had queued
    GaveUp,    // no progress twice in a row: what is owed will not come; it is taken as delivered
  };
  // The answer to the last probe, after its counts went through page_received().
  AfterProbe probe_answered();

  // The page has neither answered nor progressed for the last bound: whatever it has not
  // confirmed is taken as delivered, so held events go on (next_ready) and later input is not
  // held for events it never saw.
  void give_up();

  bool keys_pending() const { return keys_.pending(); }
  bool buttons_pending() const { return buttons_.pending(); }
  bool holding() const { return !held_.empty(); }
  std::size_t held_count() const { return held_.size(); }

 private:
  struct Count {
    std::uint64_t handed = 0;    // handed to the view, over every document
    std::uint64_t received = 0;  // reported by the page, over every document
    std::uint64_t base = 0;      // received before the current document started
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
  std::optional<std::uint64_t> document_;
  // At the last probe: the counts received, and how many answers in a row showed no progress.
  std::uint64_t probe_keys_ = 0;
  std::uint64_t probe_buttons_ = 0;
  unsigned quiet_answers_ = 0;
};

}  // namespace velmorant::host
