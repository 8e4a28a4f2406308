#include "host/host.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "build_settings.hpp"
#include "common/bytes.hpp"
#include "common/wipe.hpp"
#include "host/core/app_origin.hpp"
#include "host/core/base_directory.hpp"
#include "host/core/data_dir.hpp"
#include "host/core/envelope.hpp"
#include "host/core/framework_commands.hpp"
#include "host/core/host_script.hpp"
#include "host/downloads.hpp"
#include "host/input_order.hpp"
#include "host/script_dialogs.hpp"

namespace velmorant::host {

namespace detail {

struct AppShared {
  HostConfig config;
  StateRegistry state;
  GMainContext* main_context = nullptr;
  std::atomic<std::uint64_t> next_listener_id{1};
  // Main thread only.
  std::vector<Host::Impl*> hosts;

  ~AppShared() {
    if (main_context != nullptr) g_main_context_unref(main_context);
  }
};

}  // namespace detail

namespace {

// Queues fn on the context's loop; never runs it in the calling thread.
bool post_to(GMainContext* context, std::function<void()> fn) {
  if (context == nullptr) return false;
  auto* boxed = new std::function<void()>(std::move(fn));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  guint id = g_source_attach(source, context);
  g_source_unref(source);
  return id != 0;
}

}  // namespace

App App::detached(HostConfig config) {
  auto shared = std::make_shared<detail::AppShared>();
  shared->main_context = g_main_context_ref(g_main_context_default());
  shared->config = std::move(config);
  return App(std::move(shared));
}

const HostConfig& App::config() const { return shared_->config; }
StateRegistry& App::state() const { return shared_->state; }

std::expected<std::filesystem::path, std::string> App::app_data_dir() const {
  const HostConfig& c = shared_->config;
  return host::app_data_dir(c.data_folder.empty() ? c.identifier : c.data_folder, process_environment());
}

bool App::post(std::function<void()> fn) const { return post_to(shared_->main_context, std::move(fn)); }

struct Host::Impl {
  std::shared_ptr<detail::AppShared> shared;
  Hooks hooks;
  bool hooks_enabled = false;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content = nullptr;
  GdkPixbuf* icon = nullptr;
  bool destroyed = false;
  // The automation session driving this window (test builds); weakly held, so its end is seen.
  GObject* automation_session = nullptr;
  // Known to the forwarder script of the top frame only; a message without it is refused.
  std::string channel_token;
  // Holds a click made while keys are still on their way to the page.
  std::unique_ptr<InputOrder> input_order;

  App app() const { return App(shared); }

  bool on_app_origin() const {
    if (view == nullptr) return false;
    const char* uri = webkit_web_view_get_uri(view);
    return uri != nullptr && is_app_uri(uri);
  }

  void deliver_event(const std::string& script) {
    if (destroyed || !on_app_origin()) return;
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  void handle_framework_command(Invocation& inv);
  void dispatch(Invocation inv);
};

bool App::emit(std::string_view event, std::string_view payload_json) const {
  std::string script = event_script(event, payload_json);
  std::weak_ptr<detail::AppShared> weak = shared_;
  return post([weak, script = std::move(script)] {
    if (auto shared = weak.lock()) {
      for (Host::Impl* h : shared->hosts) h->deliver_event(script);
    }
  });
}

bool App::set_zoom(std::string_view window_label, double factor) const {
  std::weak_ptr<detail::AppShared> weak = shared_;
  return post([weak, label = std::string(window_label), factor] {
    if (auto shared = weak.lock()) {
      for (Host::Impl* h : shared->hosts) {
        if (!h->destroyed && h->shared->config.window.label == label) webkit_web_view_set_zoom_level(h->view, factor);
      }
    }
  });
}

bool App::present() const {
  std::weak_ptr<detail::AppShared> weak = shared_;
  return post([weak] {
    if (auto shared = weak.lock()) {
      for (Host::Impl* h : shared->hosts) {
        if (!h->destroyed && h->window != nullptr) gtk_window_present(GTK_WINDOW(h->window));
      }
    }
  });
}

namespace {

// ---- the app scheme -------------------------------------------------------------------

void finish_with_error(WebKitURISchemeRequest* request, int code, const char* text) {
  GError* error = g_error_new_literal(g_quark_from_static_string("velmorant-app-scheme"), code, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = static_cast<Host::Impl*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (uri == nullptr || !is_app_uri(uri) || impl->shared->config.assets == nullptr) {
    finish_with_error(request, 404, "not found");
    return;
  }
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  char* path = g_uri_unescape_string(raw_path != nullptr && *raw_path != '\0' ? raw_path : "/", nullptr);
  const AssetEntry* entry = path != nullptr ? resolve_asset(*impl->shared->config.assets, path) : nullptr;
  g_free(path);
  if (entry == nullptr) {
    finish_with_error(request, 404, "not found");
    return;
  }
  auto body = decompress_asset(*entry);
  if (!body) {
    finish_with_error(request, 500, body.error().c_str());
    return;
  }
  auto* owned = new std::string(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  std::string type(content_type_for(entry->path));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy",
                              impl->shared->config.content_security_policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// ---- commands from the page -----------------------------------------------------------

// The whole string, embedded NUL characters included: a name is compared with its full length.
std::string js_string_property(JSCValue* object, const char* name, bool* ok) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string out;
  *ok = value != nullptr && jsc_value_is_string(value);
  if (*ok) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const void* data = bytes != nullptr ? g_bytes_get_data(bytes, &size) : nullptr;
    if (data != nullptr) out.assign(static_cast<const char*>(data), size);
    if (bytes != nullptr) {
      // The bytes may be the page's password argument: wiped before they are released.
      if (data != nullptr) secure_wipe(const_cast<void*>(data), size);
      g_bytes_unref(bytes);
    }
  }
  if (value != nullptr) g_object_unref(value);
  return out;
}

// The length of a string property in UTF-16 code units, read without copying the string;
// nullopt when the property is not a string. A UTF-8 copy has at least as many bytes.
std::optional<std::size_t> js_string_units(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::size_t> units;
  if (value != nullptr && jsc_value_is_string(value)) {
    JSCValue* length = jsc_value_object_get_property(value, "length");
    if (length != nullptr && jsc_value_is_number(length)) {
      const double n = jsc_value_to_double(length);
      if (n >= 0 && n <= 9007199254740992.0) units = static_cast<std::size_t>(n);
    }
    if (length != nullptr) g_object_unref(length);
  }
  if (value != nullptr) g_object_unref(value);
  return units;
}

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
};

Responder responder_for(GMainContext* main_context, WebKitScriptMessageReply* reply, JSCContext* js) {
  auto pending = std::make_shared<PendingReply>(PendingReply{webkit_script_message_reply_ref(reply),
                                                             static_cast<JSCContext*>(g_object_ref(js))});
  g_main_context_ref(main_context);
  return Responder([main_context, pending](std::string envelope) {
    auto text = std::make_shared<std::string>(std::move(envelope));
    bool queued = post_to(main_context, [pending, text] {
      JSCValue* value = jsc_value_new_string(pending->js, text->c_str());
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
      wipe_string(*text);
      webkit_script_message_reply_unref(pending->reply);
      g_object_unref(pending->js);
    });
    if (!queued) wipe_string(*text);
    g_main_context_unref(main_context);
  });
}

// The event that tells the page where a file it handed over was saved (payload: the full path).
constexpr std::string_view download_saved_event = "native-download-saved";

#if VELMORANT_TEST_AUTOMATION_BUILD
// Test builds: the start-up benchmark passes a pipe in VELMORANT_STARTUP_PROBE_FD and reads
// "ready" once the page's first script has sent its first message, then "interactive <ms>" with
// the wall-clock time (milliseconds since the epoch) of the page's first-interactive mark.
constexpr const char* startup_probe_handler = "velmorantstartupprobe";

// Observes the page's performance marks and posts the first-interactive one's time.
constexpr const char* startup_probe_script = R"JS((() => {
  const name = "velmorant:first-interactive";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmorantstartupprobe;
  if (!handler || typeof PerformanceObserver !== "function") return;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name !== name) continue;
      observer.disconnect();
      handler.postMessage(String(performance.timeOrigin + entry.startTime));
      return;
    }
  });
  observer.observe({ type: "mark", buffered: true });
})();)JS";

int startup_probe_fd() {
  static const int fd = [] {
    const char* fd_text = std::getenv("VELMORANT_STARTUP_PROBE_FD");
    int value = fd_text == nullptr ? -1 : std::atoi(fd_text);
    return value > 2 ? value : -1;
  }();
  return fd;
}

void report_first_page_message() {
  static bool reported = false;
  if (reported || startup_probe_fd() < 0) return;
  reported = true;
  [[maybe_unused]] ssize_t n = ::write(startup_probe_fd(), "ready\n", 6);
}

void on_startup_probe_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  static bool reported = false;
  auto* impl = static_cast<Host::Impl*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (reported || impl->destroyed || !impl->on_app_origin() || !jsc_value_is_string(message)) return;
  char* text = jsc_value_to_string(message);
  char* end = nullptr;
  double ms = std::strtod(text, &end);
  bool number = end != text && *end == '\0' && ms > 0;
  g_free(text);
  if (!number) return;
  reported = true;
  char line[64];
  int length = std::snprintf(line, sizeof line, "interactive %.3f\n", ms);
  [[maybe_unused]] ssize_t n = ::write(startup_probe_fd(), line, static_cast<std::size_t>(length));
  ::close(startup_probe_fd());
}
#endif

// True when the message comes from the forwarder script of the top frame: it carries the channel
// token, which child frames (same-origin, sandboxed or data: ones alike) never see.
bool from_top_frame_script(const Host::Impl& impl, JSCValue* message) {
  if (impl.channel_token.empty() || !jsc_value_is_object(message)) return false;
  // The token is ASCII: one of another length is refused before it is copied.
  if (js_string_units(message, "token") != impl.channel_token.size()) return false;
  bool ok = false;
  std::string token = js_string_property(message, "token", &ok);
  return ok && constant_time_equal(as_bytes(token), as_bytes(impl.channel_token));
}

// Adds a script run at document start in the top frame of the allowed origins: in the script
// world named, or in the page's own world when world is null.
void add_top_frame_script(WebKitUserContentManager* content, const std::string& source, const char* world,
                          const char* const* allow) {
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow, nullptr)
          : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// "<channel token>:<document>:<keys>:<buttons>" from the input report script: the key and mouse
// button events the page has been given.
void on_input_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* impl = static_cast<Host::Impl*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (impl->destroyed || !impl->input_order || impl->channel_token.empty() || !impl->on_app_origin() ||
      !jsc_value_is_string(message)) {
    return;
  }
  char* text = jsc_value_to_string(message);
  const std::string_view got(text != nullptr ? text : "");
  const std::string_view token = impl->channel_token;
  std::optional<InputCounts> counts;
  if (got.size() > token.size() + 1 && got.size() <= token.size() + 64 && got[token.size()] == ':' &&
      constant_time_equal(as_bytes(got.substr(0, token.size())), as_bytes(token))) {
    counts = parse_input_counts(got.substr(token.size() + 1));
  }
  g_free(text);
  if (counts) impl->input_order->page_received(*counts);
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* impl = static_cast<Host::Impl*>(data);
  if (impl->destroyed || !impl->on_app_origin() || !from_top_frame_script(*impl, message)) {
    webkit_script_message_reply_return_error_message(reply, "origin not allowed");
    return TRUE;
  }
#if VELMORANT_TEST_AUTOMATION_BUILD
  report_first_page_message();
#endif
  Responder responder = responder_for(impl->shared->main_context, reply, jsc_value_get_context(message));
  // The size is checked from the lengths alone, before anything is copied: a huge message is
  // answered at once and the commands behind it are not held up.
  const auto name_units = js_string_units(message, "cmd");
  const auto args_units = js_string_units(message, "args");
  if (!name_units || !args_units) {
    responder.reject(std::string(invalid_message_text));
    return TRUE;
  }
  if (*name_units > kMaxInvokeMessageBytes || *args_units > kMaxInvokeMessageBytes - *name_units) {
    responder.reject(std::string(message_too_large_text));
    return TRUE;
  }
  bool name_ok = false, args_ok = false;
  std::string name = js_string_property(message, "cmd", &name_ok);
  std::string args = js_string_property(message, "args", &args_ok);
  if (!name_ok || !args_ok) {
    wipe_string(args);
    responder.reject(std::string(invalid_message_text));
    return TRUE;
  }
  if (name.size() + args.size() > kMaxInvokeMessageBytes) {  // the UTF-8 form may be longer
    wipe_string(args);
    responder.reject(std::string(message_too_large_text));
    return TRUE;
  }
  Invocation inv{std::move(name), Secret::take(args), impl->shared->config.window.label, std::move(responder)};
  impl->dispatch(std::move(inv));
  return TRUE;
}

// ---- navigation and windows -----------------------------------------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* impl = static_cast<Host::Impl*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    std::string_view u = uri != nullptr ? uri : "";
    // A blob the app's own page made (a file it offers for saving) becomes a download.
    if (is_app_blob_uri(u) && impl->on_app_origin()) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    bool allowed = is_app_uri(u);
    for (const std::string& extra : impl->shared->config.test_foreign_prefixes) {
      allowed = allowed || (!extra.empty() && u.starts_with(extra));
    }
    if (!allowed) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;  // default handling
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* impl = static_cast<Host::Impl*>(data);
  if (!impl->hooks_enabled || !impl->hooks.page_load) return;
  if (event == WEBKIT_LOAD_STARTED) {
    impl->hooks.page_load(impl->app(), impl->shared->config.window.label, PageLoadEvent::Started);
  } else if (event == WEBKIT_LOAD_FINISHED) {
    impl->hooks.page_load(impl->app(), impl->shared->config.window.label, PageLoadEvent::Finished);
  }
}

void window_event(Host::Impl* impl, WindowEvent event) {
  if (!impl->hooks_enabled || !impl->hooks.window_event) return;
  impl->hooks.window_event(impl->app(), impl->shared->config.window.label, event);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  window_event(static_cast<Host::Impl*>(data), WindowEvent::CloseRequested);
  return FALSE;  // the close goes ahead
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* impl = static_cast<Host::Impl*>(data);
  impl->input_order.reset();
  window_event(impl, WindowEvent::Destroyed);
  impl->destroyed = true;
  impl->window = nullptr;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  window_event(static_cast<Host::Impl*>(data), WindowEvent::Resized);
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  window_event(static_cast<Host::Impl*>(data), WindowEvent::Focused);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  window_event(static_cast<Host::Impl*>(data), WindowEvent::Unfocused);
  return FALSE;
}

void on_scale(GObject*, GParamSpec*, gpointer data) {
  window_event(static_cast<Host::Impl*>(data), WindowEvent::ScaleFactorChanged);
}

#if VELMORANT_TEST_AUTOMATION_BUILD
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* impl = static_cast<Host::Impl*>(data);
  return impl->destroyed ? nullptr : impl->view;
}

// A program started for automation lives only as long as the session that drives it: when the
// driver deletes the session or dies (its connection closes and WebKit drops the session), or
// asks for the browsing context to be closed, the window closes and the program exits.
void close_for_automation(Host::Impl* impl) {
  if (!impl->destroyed && impl->window != nullptr) gtk_window_close(GTK_WINDOW(impl->window));
}

void on_automation_session_gone(gpointer data, GObject*) {
  auto* impl = static_cast<Host::Impl*>(data);
  impl->automation_session = nullptr;
  close_for_automation(impl);
}

void on_automation_close_view(WebKitWebView*, gpointer data) { close_for_automation(static_cast<Host::Impl*>(data)); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* impl = static_cast<Host::Impl*>(data);
  if (impl->automation_session != nullptr) g_object_weak_unref(impl->automation_session, on_automation_session_gone, impl);
  impl->automation_session = G_OBJECT(session);
  g_object_weak_ref(G_OBJECT(session), on_automation_session_gone, impl);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "velmorant");
  webkit_application_info_set_version(info, 1, 0, 73);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), impl);
}
#endif

std::string bool_json(bool b) { return b ? "true" : "false"; }

}  // namespace

void Host::Impl::handle_framework_command(Invocation& inv) {
  const std::string& label = shared->config.window.label;
  if (!framework_command_permitted(inv.name, inv.window)) {
    inv.responder.reject(framework_command_refused(inv.name, inv.window));
    return;
  }
  const HostConfig& c = shared->config;
  const std::string_view n = inv.name;
  GtkWindow* w = window != nullptr ? GTK_WINDOW(window) : nullptr;
  if (n == "plugin:app|version") return inv.responder.resolve(json_string(c.version));
  if (n == "plugin:app|name") return inv.responder.resolve(json_string(c.product_name));
  if (n == "plugin:app|identifier") return inv.responder.resolve(json_string(c.identifier));
  if (n == "plugin:app|host_version") {
    return inv.responder.resolve(json_string(std::to_string(webkit_get_major_version()) + "." +
                                             std::to_string(webkit_get_minor_version()) + "." +
                                             std::to_string(webkit_get_micro_version())));
  }
  if (n == "plugin:app|supports_multiple_windows") return inv.responder.resolve("false");
  if (n == "plugin:event|listen") {
    return inv.responder.resolve(std::to_string(shared->next_listener_id.fetch_add(1)));
  }
  if (n == "plugin:event|unlisten") return inv.responder.resolve("null");
  if (n == "plugin:path|resolve_directory" && asks_for_app_data_dir(inv.args.view())) {
    auto dir = app().app_data_dir();
    if (!dir) return inv.responder.reject(dir.error());
    return inv.responder.resolve(json_string(dir->string()));
  }
  if (n == "plugin:window|title") return inv.responder.resolve(json_string(c.window.title));
  if (n == "plugin:window|close") {
    inv.responder.resolve("null");
    if (w != nullptr) gtk_window_close(w);
    return;
  }
  if (n == "plugin:window|scale_factor") {
    return inv.responder.resolve(std::to_string(window != nullptr ? gtk_widget_get_scale_factor(window) : 1));
  }
  if (n == "plugin:window|inner_size" || n == "plugin:window|outer_size") {
    int width = 0, height = 0;
    if (w != nullptr) gtk_window_get_size(w, &width, &height);
    return inv.responder.resolve("{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}");
  }
  if (n == "plugin:window|is_resizable") return inv.responder.resolve(bool_json(c.window.resizable));
  if (n == "plugin:window|is_decorated") return inv.responder.resolve(bool_json(c.window.decorated));
  if (n == "plugin:window|is_closable" || n == "plugin:window|is_maximizable" ||
      n == "plugin:window|is_minimizable" || n == "plugin:window|is_enabled") {
    return inv.responder.resolve("true");
  }
  if (n == "plugin:window|is_maximized") {
    return inv.responder.resolve(bool_json(w != nullptr && gtk_window_is_maximized(w)));
  }
  if (n == "plugin:window|is_focused") return inv.responder.resolve(bool_json(w != nullptr && gtk_window_is_active(w)));
  if (n == "plugin:window|is_visible") {
    return inv.responder.resolve(bool_json(window != nullptr && gtk_widget_get_visible(window)));
  }
  if (n == "plugin:window|is_fullscreen" || n == "plugin:window|is_minimized" ||
      n == "plugin:window|is_always_on_top") {
    return inv.responder.resolve("false");
  }
  (void)label;
  inv.responder.reject(inv.name + " is not supported by this host");
}

void Host::Impl::dispatch(Invocation inv) {
  if (is_framework_command(inv.name)) {
    handle_framework_command(inv);
    return;
  }
  if (hooks.invoke && hooks.invoke(app(), inv)) return;
  inv.responder.reject(command_not_found(inv.name));
}

Host::Host(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Host::~Host() {
  auto& hosts = impl_->shared->hosts;
  std::erase(hosts, impl_.get());
  impl_->input_order.reset();
  if (impl_->window != nullptr) {
    impl_->hooks_enabled = false;
    gtk_widget_destroy(impl_->window);
  }
  if (impl_->content != nullptr) {
    g_signal_handlers_disconnect_by_data(impl_->content, impl_.get());
    g_object_unref(impl_->content);
  }
#if VELMORANT_TEST_AUTOMATION_BUILD
  if (impl_->automation_session != nullptr) {
    g_object_weak_unref(impl_->automation_session, on_automation_session_gone, impl_.get());
    impl_->automation_session = nullptr;
  }
#endif
  if (impl_->context != nullptr) {
    g_signal_handlers_disconnect_by_data(impl_->context, impl_.get());
    g_object_unref(impl_->context);
  }
  if (impl_->icon != nullptr) g_object_unref(impl_->icon);
}

App Host::app() const { return impl_->app(); }
GtkWindow* Host::window() const { return impl_->window != nullptr ? GTK_WINDOW(impl_->window) : nullptr; }
WebKitWebView* Host::webview() const { return impl_->view; }
void Host::enable_hooks(bool on) { impl_->hooks_enabled = on; }

void Host::load_start_page() {
  if (impl_->view != nullptr && !impl_->destroyed) {
    webkit_web_view_load_uri(impl_->view, impl_->shared->config.window.url.c_str());
  }
}

void Host::set_window_icons() {
  const HostConfig& c = impl_->shared->config;
  if (impl_->window == nullptr || impl_->destroyed || impl_->icon != nullptr) return;
  if (c.icon.width > 0 && c.icon.rgba.size() == static_cast<std::size_t>(c.icon.width) * c.icon.height * 4) {
    impl_->icon = gdk_pixbuf_new_from_data(c.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, c.icon.width,
                                          c.icon.height, c.icon.width * 4, nullptr, nullptr);
    // The window manager gets the icon in the usual sizes up to 256 pixels: X11 carries all of
    // them in one property (_NET_WM_ICON) of at most 262144 numbers, and GDK silently leaves out
    // any icon that would not fit, which a single 512-pixel one does not.
    GList* icons = nullptr;
    for (int size : {256, 128, 64, 48, 32, 24, 16}) {
      if (size > c.icon.width || size > c.icon.height) continue;
      icons = g_list_append(icons, gdk_pixbuf_scale_simple(impl_->icon, size, size, GDK_INTERP_HYPER));
    }
    gtk_window_set_icon_list(GTK_WINDOW(impl_->window), icons);
    g_list_free_full(icons, g_object_unref);
  }
}

std::unique_ptr<Host> Host::create(HostConfig config, Hooks hooks) {
  auto impl = std::make_unique<Impl>();
  impl->shared = std::make_shared<detail::AppShared>();
  impl->shared->main_context = g_main_context_ref(g_main_context_default());
  impl->shared->config = std::move(config);
  impl->hooks = std::move(hooks);
  const HostConfig& c = impl->shared->config;
  Impl* self = impl.get();

  // Page storage kept between runs under the data directory; none when it is unknown.
  WebKitWebsiteDataManager* data = nullptr;
  if (!c.page_storage_dir.empty()) {
    std::string base = c.page_storage_dir.string();
    std::string cache = (c.page_storage_dir / "cache").string();
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                           cache.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  self->context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(self->context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  std::string scheme(app_scheme);
  webkit_web_context_register_uri_scheme(self->context, scheme.c_str(), serve_app_request, self, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(self->context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

#if VELMORANT_TEST_AUTOMATION_BUILD
  if (c.automation) {
    webkit_web_context_set_automation_allowed(self->context, TRUE);
    g_signal_connect(self->context, "automation-started", G_CALLBACK(on_automation_started), self);
  }
  const gboolean automated = c.automation ? TRUE : FALSE;
#else
  const gboolean automated = FALSE;
#endif

  self->content = webkit_user_content_manager_new();
  std::string origin_pattern = std::string(app_origin) + "/*";
  const char* allow[] = {origin_pattern.c_str(), nullptr};
  self->channel_token = new_channel_token();
  // The native channel lives in its own script world: page scripts cannot post to it; the
  // forwarder there measures each message before it crosses over (see host_script.hpp).
  const std::string world(host_world_name);
  add_top_frame_script(self->content, forwarder_script(self->channel_token), world.c_str(), allow);
  add_top_frame_script(self->content, host_object_script(), nullptr, allow);
  std::string handler(message_handler_name);
  g_signal_connect(self->content, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_script_message), self);
  webkit_user_content_manager_register_script_message_handler_with_reply(self->content, handler.c_str(),
                                                                         world.c_str());
  // The page's counts of the keys and mouse buttons it was given, from the same world.
  add_top_frame_script(self->content, input_report_script(self->channel_token), world.c_str(), allow);
  const std::string input_handler(input_handler_name);
  g_signal_connect(self->content, ("script-message-received::" + input_handler).c_str(),
                   G_CALLBACK(on_input_message), self);
  webkit_user_content_manager_register_script_message_handler_in_world(self->content, input_handler.c_str(),
                                                                       world.c_str());
#if VELMORANT_TEST_AUTOMATION_BUILD
  if (startup_probe_fd() >= 0) {
    add_top_frame_script(self->content, startup_probe_script, nullptr, allow);
    g_signal_connect(self->content, (std::string("script-message-received::") + startup_probe_handler).c_str(),
                     G_CALLBACK(on_startup_probe_message), self);
    webkit_user_content_manager_register_script_message_handler(self->content, startup_probe_handler);
  }
#endif

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, "enable-javascript", TRUE, nullptr);

  self->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self->context, "user-content-manager",
                                            self->content, "settings", settings, "is-controlled-by-automation",
                                            automated, nullptr));
  g_object_unref(settings);
  const WindowConfig::Rgb& bg = c.window.background;
  const GdkRGBA background{bg.red / 255.0, bg.green / 255.0, bg.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(self->view, &background);
  g_signal_connect(self->view, "decide-policy", G_CALLBACK(on_decide_policy), self);
  g_signal_connect(self->view, "create", G_CALLBACK(on_create), self);
  g_signal_connect(self->view, "load-changed", G_CALLBACK(on_load_changed), self);
  title_script_dialogs(self->view, c.window.title);
#if VELMORANT_TEST_AUTOMATION_BUILD
  if (c.automation) g_signal_connect(self->view, "close", G_CALLBACK(on_automation_close_view), self);
#endif
  DownloadTarget downloads{self->view, [self] { return self->window != nullptr ? GTK_WINDOW(self->window) : nullptr; }, {}, {}};
  // the page hears where a file it handed over was saved
  downloads.saved = [self](const std::string& path) { self->deliver_event(event_script(download_saved_event, json_string(path))); };
#if VELMORANT_TEST_AUTOMATION_BUILD
  downloads.direct_dir = c.test_download_dir;
#endif
  attach_downloads(self->context, std::move(downloads));

  self->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(self->window);
  gtk_window_set_title(w, c.window.title.c_str());
  gtk_window_set_default_size(w, c.window.width, c.window.height);
  GdkGeometry hints{};
  hints.min_width = c.window.min_width;
  hints.min_height = c.window.min_height;
  gtk_window_set_geometry_hints(w, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(w, c.window.resizable);
  gtk_window_set_decorated(w, c.window.decorated);
  gtk_window_set_position(w, c.window.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_widget_set_name(self->window, c.window.label.c_str());
  {
    // The window behind the view takes the same colour, so no frame shows the theme's grey.
    char css[96];
    std::snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", bg.red, bg.green, bg.blue);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(self->window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
  }
  gtk_container_add(GTK_CONTAINER(self->window), GTK_WIDGET(self->view));
  g_signal_connect(self->window, "delete-event", G_CALLBACK(on_delete), self);
  g_signal_connect(self->window, "destroy", G_CALLBACK(on_destroy), self);
  g_signal_connect(self->window, "configure-event", G_CALLBACK(on_configure), self);
  g_signal_connect(self->window, "focus-in-event", G_CALLBACK(on_focus_in), self);
  g_signal_connect(self->window, "focus-out-event", G_CALLBACK(on_focus_out), self);
  g_signal_connect(self->window, "notify::scale-factor", G_CALLBACK(on_scale), self);
  self->input_order = std::make_unique<InputOrder>(self->window, self->view, world);
  if (c.window.maximized) gtk_window_maximize(w);
  if (c.window.fullscreen) gtk_window_fullscreen(w);
  gtk_widget_show_all(self->window);

  self->shared->hosts.push_back(self);
  return std::unique_ptr<Host>(new Host(std::move(impl)));
}

// ---- Builder ----------------------------------------------------------------------------

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::on_page_load(PageLoadHook hook) {
  hooks_.page_load = std::move(hook);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHook hook) {
  hooks_.window_event = std::move(hook);
  return *this;
}
Builder& Builder::invoke_handler(InvokeHandler handler) {
  hooks_.invoke = std::move(handler);
  return *this;
}

std::expected<void, std::string> Builder::run(HostConfig config) {
  // The program's name (before the display opens) and class (after: opening it sets GDK's
  // own), both before the window exists: docks and window lists match the window (WM_CLASS,
  // and the application id on Wayland) with the menu entry by them.
  if (!config.identifier.empty() && g_strcmp0(g_get_prgname(), config.identifier.c_str()) != 0) {
    g_set_prgname(config.identifier.c_str());
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected(std::string("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)"));
  }
  if (!config.window_class.empty()) gdk_set_program_class(config.window_class.c_str());
  auto host = Host::create(std::move(config), std::move(hooks_));
  host->enable_hooks(true);
  host->load_start_page();
  host->set_window_icons();
  App app = host->app();
  if (setup_) {
    auto done = setup_(app);
    if (!done) {
      host->enable_hooks(false);
      host.reset();
      return std::unexpected("Failed to setup app: error encountered during setup hook: " + done.error());
    }
  }
  GtkWidget* window = GTK_WIDGET(host->window());
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
  gtk_main();
  host.reset();
  return {};
}

}  // namespace velmorant::host
