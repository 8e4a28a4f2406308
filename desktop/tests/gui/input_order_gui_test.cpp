// Input keeps its order in a real window: keys typed with native X events (XTest, through
// xdotool, which does not wait for the page) into a page that is slow to handle each key, then at
// once a click into another field and more keys: every key lands in the field it was typed in.
// Without the host keeping the order, the click reaches the page while the first field's keys
// are still queued, and they land in the second field.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "host/host.hpp"
#include "support/page_script.hpp"
#include "support/test_assets.hpp"

namespace velmorant::host {
namespace {

constexpr int kWaitMs = 30000;

// Two fields; each key (and, when asked, each pointer motion) costs the page 40 ms (a page at
// work), so input queues up in WebKit.
const test::TestAssets& assets() {
  static const test::TestAssets a(test::TestAssets::Files{
      {"/index.html",
       "<!doctype html><html><head><meta charset=utf-8></head><body style='margin:0'>"
       "<input id=first style='position:absolute;left:40px;top:40px;width:400px;height:40px'>"
       "<input id=second style='position:absolute;left:40px;top:160px;width:400px;height:40px'>"
       "<script src=/slow.js></script></body></html>"},
      {"/slow.js",
       "window.presses = [];\n"
       "const busy = (ms) => { const t = performance.now(); while (performance.now() - t < ms) {} };\n"
       "document.addEventListener('keydown', () => busy(40));\n"
       "document.addEventListener('mousemove', () => { if (window.slowMotion) busy(40); });\n"
       "document.addEventListener('mousedown', (e) => window.presses.push(e.target.id));\n"},
  });
  return a;
}

std::string run_xdotool(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>("xdotool")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &err, &status,
                    &error)) {
    std::string text = error->message;
    g_error_free(error);
    return text;
  }
  std::string text = status == 0 ? "" : std::string("xdotool failed: ") + (err != nullptr ? err : "");
  g_free(err);
  return text;
}

class InputOrderGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  void SetUp() override {
    HostConfig c;
    c.product_name = "Velmorant";
    c.version = "9.9.9";
    c.identifier = "systems.quorvast.velmorant.test";
    c.window.title = "Velmorant input order";
    c.window.url = "velmorant://app/index.html";
    c.window.width = 800;
    c.window.height = 400;
    c.content_security_policy = "default-src 'self'";
    c.assets = &assets().table();
    host_ = Host::create(std::move(c), Hooks{});
    host_->enable_hooks(true);
    host_->load_start_page();
    ASSERT_TRUE(test::spin_until([&] { return !webkit_web_view_is_loading(host_->webview()); }, kWaitMs));
    ASSERT_EQ(js("return document.readyState"), "\"complete\"");
  }

  void TearDown() override {
    host_.reset();
    test::spin_until([] { return false; }, 50);
  }

  std::string js(const std::string& body) { return test::page_result(host_->webview(), body, kWaitMs); }

  // A field's centre on the screen.
  std::pair<int, int> centre_of(const char* id) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(host_->webview())), &x, &y);
    GtkAllocation at{};
    gtk_widget_get_allocation(GTK_WIDGET(host_->webview()), &at);
    const std::string rect = js(std::string("const r = document.getElementById('") + id +
                                "').getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]");
    int cx = 0, cy = 0;
    EXPECT_EQ(std::sscanf(rect.c_str(), "[%d,%d]", &cx, &cy), 2) << rect;
    return {x + at.x + cx, y + at.y + cy};
  }

  // Both values once neither has changed for a second.
  std::string settled_values() {
    std::string last;
    auto since = g_get_monotonic_time();
    EXPECT_TRUE(test::spin_until(
        [&] {
          const std::string now = js("return [first.value, second.value, presses.join(',')]");
          if (now != last) {
            last = now;
            since = g_get_monotonic_time();
            return false;
          }
          return g_get_monotonic_time() - since > 1'000'000;
        },
        kWaitMs));
    return last;
  }

  std::unique_ptr<Host> host_;
};

TEST_F(InputOrderGui, AClickTypedAfterKeysReachesThePageAfterThem) {
  auto [x1, y1] = centre_of("first");
  auto [x2, y2] = centre_of("second");
  gtk_window_present(host_->window());
  // Focus the first field and let it settle, so the round starts from a known state.
  ASSERT_EQ(run_xdotool({"mousemove", std::to_string(x1), std::to_string(y1), "click", "1"}), "");
  ASSERT_TRUE(test::spin_until([&] { return js("return document.activeElement.id") == "\"first\""; }, kWaitMs));
  ASSERT_EQ(js("presses.length = 0; return presses.length"), "0");

  // One burst, nothing waiting for the page: 12 keys (about 100 a second), a click into the
  // second field at once, 3 more keys. The main loop does not run until xdotool is done, so
  // everything is queued before the window reads any of it.
  // (xdotool reads everything after "type" as text: three runs, back to back.)
  ASSERT_EQ(run_xdotool({"type", "--delay", "10", "bcrt1qw508d6"}), "");
  ASSERT_EQ(run_xdotool({"mousemove", std::to_string(x2), std::to_string(y2), "click", "1"}), "");
  ASSERT_EQ(run_xdotool({"type", "--delay", "10", "7.5"}), "");
  EXPECT_EQ(settled_values(), R"(["bcrt1qw508d6","7.5","second"])");
}

// The other way round: a click made while pointer motion is still queued (the page is slow with
// it), then keys at once: the keys land in the field the click chose, not the one it left.
TEST_F(InputOrderGui, KeysTypedAfterAClickReachThePageAfterIt) {
  auto [x1, y1] = centre_of("first");
  auto [x2, y2] = centre_of("second");
  gtk_window_present(host_->window());
  ASSERT_EQ(run_xdotool({"mousemove", std::to_string(x1), std::to_string(y1), "click", "1"}), "");
  ASSERT_TRUE(test::spin_until([&] { return js("return document.activeElement.id") == "\"first\""; }, kWaitMs));
  ASSERT_EQ(js("presses.length = 0; window.slowMotion = true; return presses.length"), "0");

  std::vector<std::string> path;
  for (int step = 1; step <= 12; ++step) {
    path.insert(path.end(), {"mousemove", std::to_string(x1 + (x2 - x1) * step / 12),
                             std::to_string(y1 + (y2 - y1) * step / 12), "sleep", "0.005"});
  }
  path.insert(path.end(), {"click", "1"});
  ASSERT_EQ(run_xdotool(path), "");
  ASSERT_EQ(run_xdotool({"type", "--delay", "10", "7.5"}), "");
  EXPECT_EQ(settled_values(), R"(["","7.5","second"])");
}

}  // namespace
}  // namespace velmorant::host
