#pragma once
// Keeps a person's input in the order it was given across the web view (see core/input_gate.hpp
// for why WebKit alone does not). Every event GDK reads from the display passes here first: key
// events and pointer buttons that reach the view are counted as they go on; a pointer press made
// while keys are still on their way to the page, or a key made while a click is, is held with
// everything after it until the page reports it has been given them (the input report script
// of host_script.hpp). Input a menu, a dialog or another grab takes is not counted and never
// waits; a held event that such a grab would take by the time it may go is dropped. When the
// page reports nothing for a while, it is asked for its counts; held input goes on regardless
// only once it answers twice without progress, or after a last bound with neither answer nor
// progress (a page that hangs). Main thread only.
#include <cstdint>
#include <deque>
#include <string>

#include "host/core/host_script.hpp"
#include "host/core/input_gate.hpp"
#include "host/core/key_echo.hpp"

typedef union _GdkEvent GdkEvent;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;

namespace velmorant::host {

class InputOrder {
 public:
  // How long held input waits without progress from the page before the page is asked for its
  // counts.
  static constexpr unsigned kQuietMs = 2000;
  // How long held input waits with neither progress nor an answer before it goes on regardless:
  // a page that hangs. Far beyond what a slow machine takes for a key.
  static constexpr unsigned kHangBoundMs = 30000;

  // window: the toplevel; view: the web view inside it; world: the script world of the input
  // report script.
  InputOrder(GtkWidget* window, WebKitWebView* view, std::string world);
  ~InputOrder();
  InputOrder(const InputOrder&) = delete;
  InputOrder& operator=(const InputOrder&) = delete;

  // The page's counts of the key events and the pointer button events it has been given since
  // its document started.
  void page_received(const InputCounts& counts);

 private:
  static void on_display_event(GdkEvent* event, void* data);
  static void on_grab_notify(GtkWidget* view, int was_grabbed, void* data);
  bool take(GdkEvent* event);
  bool reaches_view(GdkEvent* event) const;
  void drain();
  void schedule_drain();
  void arm_timers();
  void stop_timers();
  void ask_page();
  void page_answered(const std::optional<InputCounts>& counts);

  GtkWidget* window_;
  GtkWidget* view_;
  std::string world_;
  GCancellable* cancellable_;
  InputGate gate_;
  KeyEcho echo_;
  // Copies of the held events, oldest first: the gate lets them go in the order it took them.
  std::deque<GdkEvent*> held_;
  InputGate::Id next_id_ = 1;
  unsigned quiet_timer_ = 0;
  unsigned hang_timer_ = 0;
  unsigned drain_idle_ = 0;
  bool asking_ = false;
  // A menu or dialog has shadowed the view while input was owed to the page.
  bool grabbed_while_owed_ = false;
  bool draining_ = false;
};

}  // namespace velmorant::host
