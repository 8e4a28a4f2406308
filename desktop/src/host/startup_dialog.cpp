#include "host/startup_dialog.hpp"

#include <gtk/gtk.h>

#include <string>

namespace velmorant::host {
namespace {

// A text GTK can show: paths in a reason may hold bytes that are not UTF-8.
std::string valid_utf8(std::string_view text) {
  gchar* made = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(made);
  g_free(made);
  return out;
}

}  // namespace

GtkWidget* startup_failure_dialog(std::string_view title, std::string_view reason) {
  const std::string text = valid_utf8(reason);
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), valid_utf8(title).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // The reason's label, so the user can copy it into a report.
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* child = children; child != nullptr; child = child->next) {
    if (GTK_IS_LABEL(child->data)) gtk_label_set_selectable(GTK_LABEL(child->data), TRUE);
  }
  g_list_free(children);
  // The button has the focus (a selectable label would take it and show its text selected).
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  if (GtkWidget* close = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE)) {
    gtk_widget_grab_focus(close);
  }
  return dialog;
}

bool show_startup_failure(std::string_view title, std::string_view reason) {
  if (!gtk_init_check(nullptr, nullptr)) return false;
  GtkWidget* dialog = startup_failure_dialog(title, reason);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Let the window system take the dialog down before the process ends.
  while (gtk_events_pending()) gtk_main_iteration();
  return true;
}

}  // namespace velmorant::host
