#include "host/script_dialogs.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace velmorant::host {

namespace {

// The title WebKit gives every script dialog, followed by the page's address.
constexpr std::string_view webkit_title_prefix = "JavaScript - ";

// Replaces WebKit's title label anywhere under the widget (the dialog is an internal child of the
// view, its title a label inside it).
void retitle(GtkWidget* widget, gpointer data) {
  if (GTK_IS_LABEL(widget)) {
    const char* text = gtk_label_get_text(GTK_LABEL(widget));
    if (text != nullptr && std::string_view(text).starts_with(webkit_title_prefix)) {
      gtk_label_set_text(GTK_LABEL(widget), static_cast<const std::string*>(data)->c_str());
    }
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), retitle, data);
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  // WebKit's own handler draws the dialog, so it stays the one WebDriver and the keyboard answer;
  // only its title changes, before the dialog is first painted.
  auto* view_class = WEBKIT_WEB_VIEW_GET_CLASS(view);
  if (view_class->script_dialog == nullptr) return FALSE;
  const gboolean handled = view_class->script_dialog(view, dialog);
  gtk_container_forall(GTK_CONTAINER(view), retitle, data);
  return handled;
}

}  // namespace

void title_script_dialogs(WebKitWebView* view, std::string title) {
  g_signal_connect_data(view, "script-dialog", G_CALLBACK(on_script_dialog), new std::string(std::move(title)),
                        [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace velmorant::host
