#include "host/input_order.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <optional>
#include <utility>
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

InputOrder::InputOrder(GtkWidget* window, WebKitWebView* view, std::string world)
    : window_(window), view_(GTK_WIDGET(view)), world_(std::move(world)), cancellable_(g_cancellable_new()) {
  if (instances().empty()) gdk_event_handler_set(&InputOrder::on_display_event, nullptr, nullptr);
  instances().push_back(this);
  g_signal_connect(view_, "grab-notify", G_CALLBACK(&InputOrder::on_grab_notify), this);
}

InputOrder::~InputOrder() {
  // An answer still on its way finds the request cancelled and touches nothing of ours.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  stop_timers();
  if (drain_idle_ != 0) g_source_remove(drain_idle_);
  for (GdkEvent* event : held_) gdk_event_free(event);
  held_.clear();
  g_signal_handlers_disconnect_by_data(view_, this);
  std::erase(instances(), this);
  if (instances().empty()) gdk_event_handler_set(&pass_on, nullptr, nullptr);
}

void InputOrder::on_display_event(GdkEvent* event, void*) {
  for (InputOrder* order : instances()) {
    if (order->take(event)) return;
  }
  gtk_main_do_event(event);
}

// A menu or dialog that comes up may take input the view was already given before it reached the
// page (WebKit drops the release of the click that opened its context menu): once it has gone,
// held input does not wait the quiet time to learn that; the page is asked at once.
void InputOrder::on_grab_notify(GtkWidget*, gboolean was_grabbed, void* data) {
  auto* self = static_cast<InputOrder*>(data);
  if (!was_grabbed) {
    // a grab elsewhere now shadows the view
    if (self->gate_.keys_pending() || self->gate_.buttons_pending()) self->grabbed_while_owed_ = true;
  } else if (self->grabbed_while_owed_ && self->gate_.holding()) {
    self->ask_page();
  }
}

// Whether GTK would hand the event to the view now. A grab (a modal dialog, a menu, a popover)
// that does not hold the view takes it; a key goes to the window's focus; a pointer event to
// the widget under it.
bool InputOrder::reaches_view(GdkEvent* event) const {
  GtkWindowGroup* group = gtk_window_get_group(GTK_WINDOW(window_));
  auto takes_it = [this](GtkWidget* grab) {
    return grab != nullptr && grab != view_ && !gtk_widget_is_ancestor(view_, grab);
  };
  if (takes_it(gtk_window_group_get_current_grab(group))) return false;
  GdkDevice* device = gdk_event_get_device(event);
  if (device != nullptr && takes_it(gtk_window_group_get_current_device_grab(group, device))) return false;
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) {
    return gtk_window_get_focus(GTK_WINDOW(window_)) == view_;
  }
  GtkWidget* target = gtk_get_event_widget(event);
  return target != nullptr && (target == view_ || gtk_widget_is_ancestor(view_, target));
}

// True when the event belongs to this window: it has then gone on, or is held.
bool InputOrder::take(GdkEvent* event) {
  GdkWindow* toplevel = gtk_widget_get_window(window_);
  if (toplevel == nullptr || event->any.window == nullptr || gdk_window_get_toplevel(event->any.window) != toplevel) {
    return false;
  }
  std::optional<InputKind> kind;
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) {
    // A key an input method put back was counted when it was first read, and is on its way to
    // the page now: it goes on at once, ahead of whatever is held behind it.
    if (echo_.read_again({event->type, event->key.time, event->key.hardware_keycode})) {
      gtk_main_do_event(event);
      return true;
    }
    kind = InputKind::Key;
  } else {
    kind = pointer_kind(event->type);
  }
  if (!kind) return false;

  if (!gate_.keys_pending() && !gate_.buttons_pending()) grabbed_while_owed_ = false;
  const InputGate::Id id = next_id_++;
  if (gate_.admit(*kind, id, reaches_view(event))) {
    gtk_main_do_event(event);
    return true;
  }
  held_.push_back(gdk_event_copy(event));
  if (held_.size() == 1) {
    arm_timers();
    if (grabbed_while_owed_) ask_page();
  }
  return true;
}

void InputOrder::drain() {
  if (draining_) return;  // a nested main loop inside a handler; the outer drain goes on
  draining_ = true;
  while (!held_.empty()) {
    GdkEvent* event = held_.front();
    // Held input goes only where it was aimed: if a dialog or menu has come up since, the
    // event is dropped, never handed to it.
    const auto next = gate_.next_ready(reaches_view(event));
    if (!next) break;
    held_.pop_front();
    if (next->deliver) gtk_main_do_event(event);
    gdk_event_free(event);
  }
  draining_ = false;
  if (!gate_.holding()) stop_timers();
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

void InputOrder::arm_timers() {
  stop_timers();
  quiet_timer_ = g_timeout_add(
      kQuietMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<InputOrder*>(data);
        self->quiet_timer_ = 0;
        if (self->gate_.holding()) self->ask_page();
        return G_SOURCE_REMOVE;
      },
      this);
  hang_timer_ = g_timeout_add(
      kHangBoundMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<InputOrder*>(data);
        self->hang_timer_ = 0;
        self->gate_.give_up();
        self->drain();
        return G_SOURCE_REMOVE;
      },
      this);
}

void InputOrder::stop_timers() {
  if (quiet_timer_ != 0) g_source_remove(quiet_timer_);
  if (hang_timer_ != 0) g_source_remove(hang_timer_);
  quiet_timer_ = hang_timer_ = 0;
}

// Asks the page's script world for its counts. The request queues behind whatever the page has
// yet to handle, so no answer means the page is still busy.
void InputOrder::ask_page() {
  if (asking_) return;
  asking_ = true;
  gate_.probe_sent();
  webkit_web_view_evaluate_javascript(
      WEBKIT_WEB_VIEW(view_), input_counts_call.data(), static_cast<gssize>(input_counts_call.size()),
      world_.c_str(), nullptr, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
          g_error_free(error);
          return;
        }
        // A page without the report script (or one that failed to run it) answers with an
        // error: it is alive, and reports nothing.
        std::optional<InputCounts> counts;
        if (value != nullptr) {
          if (jsc_value_is_string(value)) {
            char* text = jsc_value_to_string(value);
            counts = parse_input_counts(text != nullptr ? text : "");
            g_free(text);
          }
          g_object_unref(value);
        } else {
          g_error_free(error);
        }
        static_cast<InputOrder*>(data)->page_answered(counts);
      },
      this);
}

void InputOrder::page_answered(const std::optional<InputCounts>& counts) {
  asking_ = false;
  if (counts) page_received(*counts);
  if (!gate_.holding()) return;
  switch (gate_.probe_answered()) {
    case InputGate::AfterProbe::Wait: arm_timers(); break;
    case InputGate::AfterProbe::AskAgain: ask_page(); break;
    case InputGate::AfterProbe::GaveUp: schedule_drain(); break;
  }
}

void InputOrder::page_received(const InputCounts& counts) {
  const InputGate::Heard h = gate_.page_received(counts.document, counts.keys, counts.buttons);
  if (h.stale_keys) {
    const std::string call = input_stale_call(counts.document, *h.stale_keys);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), call.c_str(), static_cast<gssize>(call.size()),
                                        world_.c_str(), nullptr, nullptr, nullptr, nullptr);
  }
  if (gate_.holding()) {
    if (h.progress) arm_timers();
    schedule_drain();
  }
}

}  // namespace velmorant::host
