#pragma once
// Keeps a person's input in the order it was given across the web view (see core/input_gate.hpp
// for why WebKit alone does not). Every event GDK reads from the display passes here first: key
// events and pointer buttons for the view are counted as they go on; a pointer press made while
// keys are still on their way to the page, or a key made while a click is, is held with
// everything after it until the page reports it has been given them (the input report script
// of host_script.hpp), or until a bound passes with no progress. Main thread only.
#include <cstdint>
#include <deque>

#include "host/core/input_gate.hpp"

typedef union _GdkEvent GdkEvent;
typedef struct _GtkWidget GtkWidget;

namespace velmorant::host {

class InputOrder {
 public:
  // How long held input waits for the page to report progress before it goes on regardless.
  static constexpr unsigned kStallBoundMs = 2000;

  // window: the toplevel; view: the web view inside it.
  InputOrder(GtkWidget* window, GtkWidget* view);
  ~InputOrder();
  InputOrder(const InputOrder&) = delete;
  InputOrder& operator=(const InputOrder&) = delete;

  // The page's counts of the key events and the pointer button events it has been given since
  // its document started.
  void page_received(std::uint64_t keys, std::uint64_t buttons);
  // A new document was committed in the view.
  void page_restarted();

 private:
  static void on_display_event(GdkEvent* event, void* data);
  bool take(GdkEvent* event);
  bool keyed_twice(const GdkEvent* event);
  void drain();
  void schedule_drain();
  void arm_stall_timer();
  void stop_timers();

  GtkWidget* window_;
  GtkWidget* view_;
  InputGate gate_;
  // Copies of the held events, oldest first: the gate lets them go in the order it took them.
  std::deque<GdkEvent*> held_;
  InputGate::Id next_id_ = 1;
  unsigned stall_timer_ = 0;
  unsigned drain_idle_ = 0;
  bool draining_ = false;
  // The last key events counted (type, time, hardware code): an input method that puts an event
  // back into GDK's queue does not count it twice.
  struct KeySeen {
    int type = 0;
    std::uint32_t time = 0;
    std::uint16_t code = 0;
  };
  KeySeen recent_keys_[8]{};
  unsigned next_recent_ = 0;
};

}  // namespace velmorant::host
