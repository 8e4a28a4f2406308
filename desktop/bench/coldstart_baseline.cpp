// The floor of the cold-start benchmark: a bare GTK window with one WebKit view loading the same
// embedded page from memory (same scheme, same injected page script), with nothing of the
// program around it. It writes "ready" to the pipe in VELMORANT_STARTUP_PROBE_FD when the page's
// first script sends its first message, as the program's test builds do.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

#include "host/core/asset_table.hpp"
#include "host/core/host_script.hpp"

namespace {

// Answers a request for the page's scheme from the embedded assets. The unpacked body moves
// through string, GBytes and stream without a further copy, and the type sent is looked up from
// the path of the resolved entry, not from the requested one.
void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto* entry = velmorant::host::resolve_asset(velmorant::host::embedded_assets(), path ? path : "/");
  auto body = velmorant::host::decompress_asset(*entry);
  // The body needs a heap owner because WebKit may read the stream after this function returns;
  // the GBytes deletes the string when its last reference goes.
  auto* owned = new std::string(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  std::string type(velmorant::host::content_type_for(entry->path));
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)), type.c_str());
  // These drop only the local references; the request and the stream hold their own for as long as
  // they need the data.
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Gives every message the same successful answer with a null value, whatever it asked, so the
// page's calls resolve without a command layer.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  // Only the first message marks readiness. The descriptor is closed after that write, so a second
  // one could hit a closed or reused number.
  static bool reported = false;
  if (!reported) {
    reported = true;
    if (const char* fd_text = std::getenv("VELMORANT_STARTUP_PROBE_FD")) {
      int fd = std::atoi(fd_text);
      // atoi gives 0 for text that is not a number, so "abc" is skipped here, as are the standard
      // streams 0 to 2.
      if (fd > 2) {
        [[maybe_unused]] ssize_t n = ::write(fd, "ready\n", 6);
        ::close(fd);
      }
    }
  }
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "{\"ok\":true,\"value\":null}");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  // TRUE tells WebKit that the reply has been dealt with here.
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "velmorant", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "velmorant");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "velmorant");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string world(velmorant::host::host_world_name);
  std::string forwarder = velmorant::host::forwarder_script(velmorant::host::new_channel_token());
  WebKitUserScript* forwarder_script = webkit_user_script_new_for_world(
      forwarder.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      world.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(content, forwarder_script);
  std::string script = velmorant::host::host_object_script();
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  // Connected before the handler is registered, so that no message can arrive unheard; the
  // signal's detail must equal the registered name.
  g_signal_connect(content, "script-message-with-reply-received::velmorant", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "velmorant", world.c_str());
  // Both properties can be set only at construction, hence g_object_new.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 960);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  // Loading comes last: the scheme, both document-start scripts and the message handler must
  // already be in place.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "velmorant://app/index.html");
  gtk_main();
  return 0;
}
