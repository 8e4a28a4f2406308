// Input keeps its order in a real window: keys typed with native X events (XTest, through
// xdotool, which does not wait for the page) into a page that is slow to handle each key, then at
// once a click into another field and more keys: every key lands in the field it was typed in.
// Without the host keeping the order, the click reaches the page while the first field's keys
// are still queued, and they land in the second field.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "support/page_script.hpp"
#include "support/save_dialog.hpp"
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
       "document.addEventListener('keydown', () => busy(window.keyCost ?? 40));\n"
       "document.addEventListener('mousemove', () => { if (window.slowMotion) busy(40); });\n"
       "document.addEventListener('mousedown', (e) => window.presses.push(e.target.id));\n"},
      // The same two fields, the first focused as the document starts; the third key typed
      // reloads the page, and each key costs 40 ms in every document.
      {"/reloading.html",
       "<!doctype html><html><head><meta charset=utf-8></head><body style='margin:0'>"
       "<input id=first autofocus style='position:absolute;left:40px;top:40px;width:400px;height:40px'>"
       "<input id=second style='position:absolute;left:40px;top:160px;width:400px;height:40px'>"
       "<script src=/slow.js></script><script src=/reloading.js></script></body></html>"},
      {"/reloading.js",
       "window.generation = Number(sessionStorage.getItem('generation') ?? 0);\n"
       "let typed = 0;\n"
       "document.addEventListener('keydown', () => {\n"
       "  if (window.generation === 0 && ++typed === 3) {\n"
       "    sessionStorage.setItem('generation', '1'); location.reload();\n"
       "  }\n"
       "});\n"},
      // A button the page is busy with for 1.5 s after its press, so the click is not yet
      // confirmed while the save dialog of a download comes up; and a file of the page's to save.
      {"/download.html",
       "<!doctype html><html><head><meta charset=utf-8></head><body style='margin:0'>"
       "<button id=save style='position:absolute;left:40px;top:40px;width:200px;height:40px'>Save</button>"
       "<script src=/download.js></script></body></html>"},
      {"/download.js",
       "window.keys = [];\n"
       "window.file = URL.createObjectURL(new Blob(['page data']));\n"
       "document.addEventListener('keydown', (e) => window.keys.push(e.key));\n"
       "save.addEventListener('mousedown', () => {\n"
       "  const t = performance.now(); while (performance.now() - t < 1500) {}\n"
       "});\n"},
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

  void load(const char* path) {
    webkit_web_view_load_uri(host_->webview(), (std::string("velmorant://app") + path).c_str());
    ASSERT_TRUE(test::spin_until([&] { return !webkit_web_view_is_loading(host_->webview()); }, kWaitMs));
    ASSERT_EQ(js("return document.readyState"), "\"complete\"");
  }

  // Clicks into a field and waits until it has the focus, so a round starts from a known state.
  void focus(const char* id) {
    auto [x, y] = centre_of(id);
    gtk_window_present(host_->window());
    ASSERT_EQ(run_xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), "");
    ASSERT_TRUE(test::spin_until([&] { return js("return document.activeElement.id") == "\"" + std::string(id) + "\""; },
                                 kWaitMs));
    ASSERT_EQ(js("presses.length = 0; return presses.length"), "0");
  }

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
  auto [x2, y2] = centre_of("second");
  focus("first");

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
  focus("first");
  ASSERT_EQ(js("window.slowMotion = true; return window.slowMotion"), "true");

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

// A page that needs longer for each key than the window waits before asking after it: the page
// is alive, so the click typed after the keys still waits for them.
TEST_F(InputOrderGui, AClickWaitsForKeysAPageIsSlowWithHoweverLong) {
  auto [x2, y2] = centre_of("second");
  focus("first");
  ASSERT_EQ(js("window.keyCost = 2600; return window.keyCost"), "2600");
  ASSERT_EQ(run_xdotool({"type", "--delay", "10", "ab"}), "");
  ASSERT_EQ(run_xdotool({"mousemove", std::to_string(x2), std::to_string(y2), "click", "1"}), "");
  ASSERT_EQ(run_xdotool({"type", "--delay", "10", "7"}), "");
  EXPECT_EQ(settled_values(), R"(["ab","7","second"])");
}

// Input a menu takes is not owed to the page: after the page's context menu, closed with Escape,
// typed text shows as soon as it does without the menu.
TEST_F(InputOrderGui, TypingAfterTheContextMenuDoesNotWait) {
  auto [x1, y1] = centre_of("first");
  const auto time_to_show = [&](bool menu) {
    focus("first");
    EXPECT_EQ(js("first.value = ''; return first.value"), "\"\"");
    if (menu) {
      EXPECT_EQ(run_xdotool({"mousemove", std::to_string(x1), std::to_string(y1), "click", "3"}), "");
      // the menu comes up and takes the pointer release; then Escape closes it
      test::spin_until([] { return false; }, 800);
      EXPECT_EQ(run_xdotool({"key", "Escape"}), "");
      test::spin_until([] { return false; }, 400);
    }
    EXPECT_EQ(run_xdotool({"type", "--delay", "10", "abc"}), "");
    const gint64 start = g_get_monotonic_time();
    EXPECT_TRUE(test::spin_until([&] { return js("return first.value") == "\"abc\""; }, kWaitMs));
    return (g_get_monotonic_time() - start) / 1000;
  };
  const gint64 plain = time_to_show(false);
  const gint64 after_menu = time_to_show(true);
  EXPECT_LT(after_menu, plain + 500) << "without the menu: " << plain << " ms";
}

// A key typed right after a click that opens the save dialog goes where it was aimed, the page,
// or nowhere: never to the dialog, whose Enter would save the page's file unseen. The dialog is
// up before the page has confirmed the click, so the key is dropped.
TEST_F(InputOrderGui, AHeldKeyIsNotHandedToADialogThatCameUpSince) {
  load("/download.html");
  const auto save_dialog = test::visible_save_dialog;
  int accepted = 0;
  auto [x, y] = centre_of("save");
  std::string file = js("return window.file");
  ASSERT_GT(file.size(), 2u) << file;
  file = file.substr(1, file.size() - 2);
  gtk_window_present(host_->window());
  ASSERT_EQ(run_xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1", "key", "Return"}), "");
  // The click starts the page's download; its save dialog comes up while the page is still busy
  // with the press.
  g_object_unref(webkit_web_view_download_uri(host_->webview(), file.c_str()));
  GtkFileChooser* chooser = nullptr;
  ASSERT_TRUE(test::spin_until([&] { return (chooser = save_dialog()) != nullptr; }, kWaitMs));
  // Where an Enter would save the file: a folder of this test's own, which must stay empty.
  const auto dir = std::filesystem::temp_directory_path() / ("velmorant-held-key-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  gtk_file_chooser_set_current_folder(chooser, dir.c_str());
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                     if (response == GTK_RESPONSE_ACCEPT) ++*static_cast<int*>(data);
                   }),
                   &accepted);
  // The page finishes with the press and confirms the click; the held Enter is let go, to
  // nowhere.
  ASSERT_TRUE(test::spin_until([&] { return js("return window.keys.length >= 0") == "true"; }, kWaitMs));
  test::spin_until([] { return false; }, 1000);
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(save_dialog(), chooser) << "the dialog was answered by a key typed before it came up";
  EXPECT_EQ(js("return window.keys"), "[]");
  if (save_dialog() != nullptr) gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  test::spin_until([] { return false; }, 300);
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "a file was saved in " << dir;
  std::filesystem::remove_all(dir);
}

// Keys typed for a document that reloads while they are still on their way never land in the
// new one, and a click made after them waits for them.
TEST_F(InputOrderGui, KeysTypedBeforeANewDocumentNeverLandInIt) {
  ASSERT_EQ(js("sessionStorage.clear(); return true"), "true");
  load("/reloading.html");
  auto [x2, y2] = centre_of("second");
  focus("first");
  int commits = 0;
  const gulong handler = g_signal_connect(host_->webview(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer data) {
                                            if (e == WEBKIT_LOAD_COMMITTED) ++*static_cast<int*>(data);
                                          }),
                                          &commits);
  ASSERT_EQ(run_xdotool({"type", "--delay", "10", "abcdefghijklmnop"}), "");
  ASSERT_TRUE(test::spin_until([&] { return commits > 0; }, kWaitMs));
  g_signal_handler_disconnect(host_->webview(), handler);
  // at once: a click into the second field and more keys
  ASSERT_EQ(run_xdotool({"mousemove", std::to_string(x2), std::to_string(y2), "click", "1"}), "");
  ASSERT_EQ(run_xdotool({"type", "--delay", "10", "7.5"}), "");
  ASSERT_TRUE(test::spin_until([&] { return js("return window.generation") == "1"; }, kWaitMs));
  EXPECT_EQ(settled_values(), R"(["","7.5","second"])");
}

}  // namespace
}  // namespace velmorant::host
