#include "host/input_order.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace velmorant::host {

namespace {

// Every window whose input is kept in order; GDK has one event handler for the whole process.
std::vector<InputOrder*>& instances() {
  static std::vector<InputOrder*> list;
  return list;
}

void pass_on(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

std::optional<InputKind> pointer_kind(GdkEventType type) {
  switch (type) {
    // One press and one release per button a person presses: GDK's extra double- and
    // triple-click events are no press of their own for the page.
    case GDK_BUTTON_PRESS:
      return InputKind::Press;
    case GDK_BUTTON_RELEASE:
      return InputKind::Release;
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_TOUCH_BEGIN:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
      return InputKind::Pointer;
    default:
      return std::nullopt;
  }
}

}  // namespace

InputOrder::InputOrder(GtkWidget* window, GtkWidget* view) : window_(window), view_(view) {
  if (instances().empty()) gdk_event_handler_set(&InputOrder::on_display_event, nullptr, nullptr);
  instances().push_back(this);
}

InputOrder::~InputOrder() {
  stop_timers();
  for (GdkEvent* event : held_) gdk_event_free(event);
  held_.clear();
  std::erase(instances(), this);
  if (instances().empty()) gdk_event_handler_set(&pass_on, nullptr, nullptr);
}

void InputOrder::on_display_event(GdkEvent* event, void*) {
  for (InputOrder* order : instances()) {
    if (order->take(event)) return;
  }
  gtk_main_do_event(event);
}

bool InputOrder::keyed_twice(const GdkEvent* event) {
  const KeySeen seen{event->type, event->key.time, event->key.hardware_keycode};
  for (const KeySeen& k : recent_keys_) {
    if (k.type == seen.type && k.time == seen.time && k.code == seen.code && k.time != 0) return true;
  }
  recent_keys_[next_recent_] = seen;
  next_recent_ = (next_recent_ + 1) % std::size(recent_keys_);
  return false;
}

// True when the event belongs to this window: it has then gone to the view, or is held.
bool InputOrder::take(GdkEvent* event) {
  GdkWindow* toplevel = gtk_widget_get_window(window_);
  if (toplevel == nullptr || event->any.window == nullptr || gdk_window_get_toplevel(event->any.window) != toplevel) {
    return false;
  }
  std::optional<InputKind> kind;
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) {
    // A key reaches the page only while the view has the window's focus; any other key is
    // not counted, but still keeps its place behind held input.
    const bool to_page = gtk_window_get_focus(GTK_WINDOW(window_)) == view_ && !keyed_twice(event);
    if (to_page) {
      kind = InputKind::Key;
    } else if (gate_.holding()) {
      kind = InputKind::Pointer;
    }
  } else {
    kind = pointer_kind(event->type);
  }
  if (!kind) return false;

  const InputGate::Id id = next_id_++;
  if (gate_.admit(*kind, id)) {
    gtk_main_do_event(event);
    return true;
  }
  held_.push_back(gdk_event_copy(event));
  if (stall_timer_ == 0) arm_stall_timer();
  return true;
}

void InputOrder::drain() {
  if (draining_) return;  // a nested main loop inside a handler; the outer drain goes on
  draining_ = true;
  while (gate_.next_ready()) {
    GdkEvent* event = held_.front();
    held_.pop_front();
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  draining_ = false;
  if (!gate_.holding()) {
    if (stall_timer_ != 0) g_source_remove(stall_timer_);
    stall_timer_ = 0;
  } else if (stall_timer_ == 0) {
    arm_stall_timer();
  }
}

void InputOrder::schedule_drain() {
  if (drain_idle_ != 0 || !gate_.holding()) return;
  // Not inside the page's message: WebKit is then in the middle of its own dispatch.
  drain_idle_ = g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<InputOrder*>(data);
        self->drain_idle_ = 0;
        self->drain();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void InputOrder::arm_stall_timer() {
  if (stall_timer_ != 0) g_source_remove(stall_timer_);
  stall_timer_ = g_timeout_add(
      kStallBoundMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<InputOrder*>(data);
        self->stall_timer_ = 0;
        self->gate_.give_up();
        self->drain();
        return G_SOURCE_REMOVE;
      },
      this);
}

void InputOrder::stop_timers() {
  if (stall_timer_ != 0) g_source_remove(stall_timer_);
  if (drain_idle_ != 0) g_source_remove(drain_idle_);
  stall_timer_ = drain_idle_ = 0;
}

void InputOrder::page_received(std::uint64_t keys, std::uint64_t buttons) {
  const bool progress = gate_.page_received(keys, buttons);
  if (!gate_.holding()) return;
  if (progress) arm_stall_timer();
  schedule_drain();
}

void InputOrder::page_restarted() {
  gate_.page_restarted();
  schedule_drain();
}

}  // namespace velmorant::host
