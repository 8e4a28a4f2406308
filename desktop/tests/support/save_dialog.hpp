#pragma once
// The save dialog a page download opens, when one is up.
#include <gtk/gtk.h>

namespace velmorant::test {

inline GtkFileChooser* visible_save_dialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkFileChooser* found = nullptr;
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      found = GTK_FILE_CHOOSER(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

}  // namespace velmorant::test
