#pragma once
// Driving a page in a real window from a test: running the main loop until something has
// happened, and running a script in the page for its result.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace velmorant::test {

// Runs the main loop until done() holds; false when timeout_ms pass first.
inline bool spin_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    if (!done()) g_usleep(2000);
  }
  return true;
}

// Runs an async function body in the page and answers its result as JSON ("ERROR: ..." when
// it throws); a test failure when no answer comes within timeout_ms. world names a script world
// other than the page's own to run it in.
inline std::string page_result(WebKitWebView* view, const std::string& body, int timeout_ms,
                               const char* world = nullptr) {
  struct Result {
    bool done = false;
    std::string text;
  };
  // Shared with the callback, which may outlive a timed-out wait.
  auto* holder = new std::shared_ptr<Result>(std::make_shared<Result>());
  std::shared_ptr<Result> r = *holder;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* held = static_cast<std::shared_ptr<Result>*>(data);
        Result* out = held->get();
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
        if (value != nullptr) {
          char* json = jsc_value_to_json(value, 0);
          out->text = json != nullptr ? json : "undefined";
          g_free(json);
          g_object_unref(value);
        } else {
          out->text = std::string("ERROR: ") + error->message;
          g_error_free(error);
        }
        out->done = true;
        delete held;
      },
      holder);
  EXPECT_TRUE(spin_until([&] { return r->done; }, timeout_ms)) << body;
  return r->text;
}

}  // namespace velmorant::test
