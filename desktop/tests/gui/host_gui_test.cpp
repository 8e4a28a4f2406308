// The host with a real window (run under a display; CI uses xvfb-run): pages load from the app
// scheme, commands round-trip, events arrive, the policy holds, foreign origins get nothing,
// and closing the window locks the session.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>
#include <chrono>
#include <functional>
#include <thread>

#include "app/lifecycle.hpp"
#include "build_settings.hpp"
#include "app/session_port.hpp"
#include "host/core/csp.hpp"
#include "host/core/host_script.hpp"
#include "host/host.hpp"
#include "support/page_script.hpp"
#include "support/save_dialog.hpp"
#include "support/test_assets.hpp"

namespace velmorant::host {
namespace {

const test::TestAssets& assets() {
  static const test::TestAssets a(test::TestAssets::Files{
      {"/index.html",
       "<!doctype html><html><head><meta charset=utf-8><script src=\"/boot.js\"></script></head>"
       "<body><p id=p>x</p><script>window.inlineRan = true;</script></body></html>"},
      {"/child.html",
       "<!doctype html><script>"
       "const report = (r) => parent.postMessage({frame: 'child', result: r}, '*');"
       "const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmorant;"
       "if (!h) report('no channel'); else h.postMessage({cmd: 'echo', args: '{}'}).then(() => report('answered'), () => report('refused'));"
       "</script>"},
      {"/boot.js",
       "window.violations = [];\n"
       "document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.effectiveDirective));\n"
       "window.bootRan = true;\n"
       "try { eval('1'); window.evalRan = true; } catch (e) { window.evalBlocked = e.name; }\n"},
  });
  return a;
}

std::string policy() { return content_security_policy({"https://api.example.test", 8787}); }

// Waits here are 20 s.
constexpr int kWaitMs = 20000;

bool spin_until(const std::function<bool()>& done, int timeout_ms = kWaitMs) {
  return test::spin_until(done, timeout_ms);
}

void spin_for(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  spin_until([&] { return std::chrono::steady_clock::now() > until; }, ms + 1000);
}

// Runs an async function body in the page and answers its result as JSON.
std::string js(WebKitWebView* view, const std::string& body) { return test::page_result(view, body, kWaitMs); }

// The same in the script world that holds the native channel (where no page script runs).
std::string js_in_host_world(WebKitWebView* view, const std::string& body) {
  const std::string world(host_world_name);
  return test::page_result(view, body, kWaitMs, world.c_str());
}

struct FakeSession : desktop::SessionPort {
  std::atomic<int> locks{0}, cancels{0};
  std::atomic<bool> idle{false};
  bool enforce_idle_lock() override { return idle.exchange(false); }
  void lock_wallet() override { ++locks; }
  void cancel_profile_name() override { ++cancels; }
};

class HostGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  void SetUp() override {
    make_host({});
    // Counts every message the native channel receives, before the host's handler sees it.
    message_signal_ = g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER);
    message_hook_ = g_signal_add_emission_hook(
        message_signal_, 0,
        [](GSignalInvocationHint*, guint, const GValue*, gpointer data) -> gboolean {
          ++*static_cast<std::atomic<int>*>(data);
          return TRUE;
        },
        &messages_, nullptr);
  }

  void make_host(std::filesystem::path storage, std::filesystem::path downloads = {}, std::string csp = policy(),
                 std::vector<std::string> foreign = {"velmorant-foreign://"}) {
    HostConfig c;
    c.page_storage_dir = std::move(storage);
    c.test_download_dir = std::move(downloads);
    c.product_name = "Velmorant";
    c.version = "9.9.9";
    c.identifier = "systems.quorvast.velmorant.test";
    c.window.title = "Velmorant";
    c.window.url = "velmorant://app/index.html";
    c.window.width = 1440;
    c.window.height = 960;
    c.window.min_width = 1100;
    c.window.min_height = 720;
    c.window.background = {0x08, 0x09, 0x0a};
    c.content_security_policy = std::move(csp);
    c.assets = &assets().table();
    c.test_foreign_prefixes = std::move(foreign);
    Hooks hooks;
    hooks.window_event = desktop::window_event_hook;
    hooks.page_load = desktop::page_load_hook;
    hooks.invoke = [this](const App& app, Invocation& inv) { return dispatch(app, inv); };
    host_.reset();
    host_ = Host::create(std::move(c), std::move(hooks));
    host_->enable_hooks(true);
  }

  void TearDown() override {
    g_signal_remove_emission_hook(message_signal_, message_hook_);
    host_.reset();
    spin_for(50);
  }

  bool dispatch(const App& app, Invocation& inv) {
    ++calls_;
    if (inv.name == "echo") {
      inv.responder.resolve(std::string(inv.args.view()));
    } else if (inv.name == "fail") {
      inv.responder.reject("vault authentication failed");
    } else if (inv.name == "later") {
      std::thread([r = std::move(inv.responder)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        r.resolve("\"from worker\"");
      }).detach();
    } else if (inv.name == "emit") {
      std::thread([app] { desktop::emit_security_change(app, "LOCKED"); }).join();
      inv.responder.resolve("null");
    } else if (inv.name == "size") {
      inv.responder.resolve(std::to_string(inv.name.size() + inv.args.size()));
    } else if (inv.name == "drop") {
      Responder gone = std::move(inv.responder);
    } else {
      return false;
    }
    return true;
  }

  WebKitWebView* view() { return host_->webview(); }

  void load_app_page() {
    host_->load_start_page();
    ASSERT_TRUE(spin_until([&] {
      const char* uri = webkit_web_view_get_uri(view());
      return !webkit_web_view_is_loading(view()) && uri != nullptr && std::string(uri).starts_with("velmorant://app/");
    }));
  }

  std::unique_ptr<Host> host_;
  std::atomic<int> calls_{0};
  std::atomic<int> messages_{0};
  guint message_signal_ = 0;
  gulong message_hook_ = 0;
};

TEST_F(HostGui, PageLoadsFromTheAppSchemeRunsItsScriptAndCarriesThePolicy) {
  load_app_page();
  EXPECT_EQ(js(view(), "return [window.bootRan === true, document.getElementById('p').textContent, "
                       "window.__VELMORANT_DESKTOP__ === true, typeof window.__VELMORANT_HOST__.invoke];"),
            R"([true,"x",true,"function"])");
  EXPECT_EQ(js(view(), "const r = await fetch('/index.html'); return r.headers.get('Content-Security-Policy');"),
            "\"" + policy() + "\"");
  EXPECT_EQ(js(view(), "const r = await fetch('/boot.js'); return r.headers.get('Content-Type');"),
            R"("text/javascript; charset=utf-8")");
  EXPECT_EQ(js(view(), "const r = await fetch('/settings/security'); return (await r.text()).includes('id=p');"), "true");
}

// Every widget under the widget, internal children included (a script dialog is one of the view's).
void collect_widgets(GtkWidget* widget, std::vector<GtkWidget*>& found) {
  found.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { collect_widgets(child, *static_cast<std::vector<GtkWidget*>*>(data)); },
        &found);
  }
}

// The page's confirmation dialog is WebKit's own, titled with the program's name (not "JavaScript -
// velmorant://app/..."), and its answer reaches the page.
TEST_F(HostGui, ScriptDialogsCarryTheProgramsTitle) {
  load_app_page();
  EXPECT_EQ(js(view(), "setTimeout(() => { window.answered = confirm('Remove the wallet?'); }, 300); return true;"), "true");
  std::vector<std::string> labels;
  GtkWidget* ok = nullptr;
  ASSERT_TRUE(spin_until([&] {
    std::vector<GtkWidget*> widgets;
    collect_widgets(GTK_WIDGET(view()), widgets);
    labels.clear();
    ok = nullptr;
    for (GtkWidget* widget : widgets) {
      if (GTK_IS_LABEL(widget)) labels.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
      if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) != nullptr &&
          std::string_view(gtk_button_get_label(GTK_BUTTON(widget))).find("OK") != std::string_view::npos) {
        ok = widget;
      }
    }
    return std::ranges::find(labels, "Remove the wallet?") != labels.end() && ok != nullptr;
  })) << "no script dialog";
  EXPECT_NE(std::ranges::find(labels, "Velmorant"), labels.end());
  EXPECT_TRUE(std::ranges::none_of(labels, [](const std::string& text) { return text.starts_with("JavaScript"); }));
  gtk_button_clicked(GTK_BUTTON(ok));
  ASSERT_TRUE(spin_until([&] { return js(view(), "return window.answered === true;") == "true"; }));
}

// Before the page paints, the view shows the configured background, not the theme's.
TEST_F(HostGui, TheViewPaintsTheConfiguredBackgroundBeforeThePage) {
  GdkRGBA color{};
  webkit_web_view_get_background_color(view(), &color);
  EXPECT_EQ(std::lround(color.red * 255), 0x08);
  EXPECT_EQ(std::lround(color.green * 255), 0x09);
  EXPECT_EQ(std::lround(color.blue * 255), 0x0a);
  EXPECT_EQ(color.alpha, 1.0);
}

TEST_F(HostGui, InvokeRoundTripsValuesAndPlainFailureTexts) {
  load_app_page();
  // Answers ["ok", JSON of the value] or ["err", typeof the rejection, the rejection].
  const std::string call = "const h = window.__VELMORANT_HOST__; try { return ['ok', JSON.stringify(await h.invoke(";
  const std::string tail = "))]; } catch (e) { return ['err', typeof e, e]; }";
  EXPECT_EQ(js(view(), call + "'echo', {a: 1, b: 'x'}" + tail), R"(["ok","{\"a\":1,\"b\":\"x\"}"])");
  EXPECT_EQ(js(view(), call + "'echo'" + tail), R"(["ok","{}"])");
  EXPECT_EQ(js(view(), call + "'fail', {}" + tail), R"(["err","string","vault authentication failed"])");
  EXPECT_EQ(js(view(), call + "'later'" + tail), R"(["ok","\"from worker\""])");
  EXPECT_EQ(js(view(), call + "'drop'" + tail), R"(["err","string","command ended without an answer"])");
  EXPECT_EQ(js(view(), call + "'unlock_Wallet', {}" + tail), R"(["err","string","Command unlock_Wallet not found"])");
  EXPECT_EQ(js(view(), call + "'plugin:app|version'" + tail), R"(["ok","\"9.9.9\""])");
  EXPECT_EQ(js(view(), call + "'plugin:window|title'" + tail), R"(["ok","\"Velmorant\""])");
  EXPECT_EQ(js(view(), call + "'plugin:window|set_title', {title: 'x'}" + tail),
            R"(["err","string","plugin:window|set_title not allowed on window \"main\""])");
  EXPECT_EQ(js(view(), call + "'plugin:updater|check'" + tail),
            R"(["err","string","plugin:updater|check not allowed on window \"main\""])");
}

// A message over the bound (name and argument text together, 1.25 MiB of UTF-8) is refused; one
// at the bound is delivered whole. The length is checked in UTF-16 units in the page's process,
// before the message leaves it, and in UTF-8 bytes by the host (three-byte characters make the
// text longer than its units: that one crosses and the host refuses it). A refused message never
// reaches the command layer: only the three messages within the bound are handed on.
TEST_F(HostGui, OversizedMessagesAreRefused) {
  load_app_page();
  const int before = calls_;
  const int messages_before = messages_;
  const std::string answer = js(view(), R"(
      const h = window.__VELMORANT_HOST__;
      const limit = 1280 * 1024;
      const call = async (name, args) => {
        try { return ['ok', await h.invoke(name, args)]; } catch (e) { return ['err', e]; }
      };
      // {"x":"..."} around the text: 8 more bytes; "size" is 4 bytes.
      const atLimit = await call('size', {x: 'a'.repeat(limit - 12)});
      const overLimit = await call('size', {x: 'a'.repeat(limit - 11)});
      const wideOver = await call('size', {x: '\u20ac'.repeat(512 * 1024)});
      const wideUnder = await call('size', {x: '\u20ac'.repeat(400 * 1024)});
      const hugeName = await call('x'.repeat(limit + 1), {});
      const after = await call('echo', {a: 1});
      return [atLimit, overLimit, wideOver, wideUnder[0], hugeName, after];
  )");
  EXPECT_EQ(answer, "[[\"ok\"," + std::to_string(1280 << 10) +
                        R"(],["err","invoke message too large"],["err","invoke message too large"],"ok",)"
                        R"(["err","invoke message too large"],["ok",{"a":1}]])");
  EXPECT_EQ(calls_, before + 3);
  // At the bound, the wide one and the two small ones crossed; the others were answered in the page.
  EXPECT_EQ(messages_, messages_before + 4);
  // Posted straight to the channel (its own world), a token far too long is refused unread.
  EXPECT_EQ(js_in_host_world(view(), R"(
      const raw = window.webkit.messageHandlers.velmorant;
      try { await raw.postMessage({cmd: 'echo', args: '{}', token: 't'.repeat(2 * 1280 * 1024)}); return 'answered'; }
      catch (e) { return 'refused'; }
  )"),
            R"("refused")");
  EXPECT_EQ(calls_, before + 3);
}

// Page scripts cannot reach the native channel: it lives in a script world of its own. A 64 MB
// message is measured and refused in the page's process; the channel never receives it, and the
// next command is answered as usual. Events on the document cannot open the page's private port.
TEST_F(HostGui, PageScriptsCannotReachTheChannelAndHugeMessagesStayInThePage) {
  load_app_page();
  const int before = calls_;
  const int messages_before = messages_;
  EXPECT_EQ(js(view(), R"(
      const w = window.webkit;
      return [typeof (w && w.messageHandlers && w.messageHandlers.velmorant), typeof window.__VELMORANT_HOST__.invoke];
  )"),
            R"(["undefined","function"])");
  EXPECT_EQ(js_in_host_world(view(), "return typeof window.webkit.messageHandlers.velmorant.postMessage;"),
            R"("function")");
  EXPECT_EQ(js(view(), R"(
      const h = window.__VELMORANT_HOST__;
      let huge;
      try { await h.invoke('echo', {x: 'a'.repeat(64 * 1000 * 1000)}); huge = 'answered'; } catch (e) { huge = e; }
      return huge;
  )"),
            R"("invoke message too large")");
  EXPECT_EQ(messages_, messages_before);
  EXPECT_EQ(calls_, before);
  EXPECT_EQ(js(view(), R"(
      const fake = document.createElement('b');
      const offers = [];
      document.addEventListener('velmorant-host-offer', (e) => { offers.push(e.relatedTarget === fake); }, true);
      document.dispatchEvent(new Event('velmorant-forwarder-ready'));
      document.dispatchEvent(new MouseEvent('velmorant-host-offer', {relatedTarget: fake}));
      let request = false;
      fake.addEventListener('velmorant-request', () => { request = true; });
      const answer = await window.__VELMORANT_HOST__.invoke('echo', {a: 1});
      return [offers, request, answer];
  )"),
            R"([[true],false,{"a":1}])");
  EXPECT_EQ(calls_, before + 1);
  EXPECT_EQ(messages_, messages_before + 1);
}

TEST_F(HostGui, EventsReachTheListeningPage) {
  load_app_page();
  EXPECT_EQ(js(view(), "const h = window.__VELMORANT_HOST__;"
                       "const got = new Promise((resolve) => h.listen('native-security-change', (e) => resolve([e.event, e.payload])));"
                       "await h.invoke('emit');"
                       "return await got;"),
            R"(["native-security-change","LOCKED"])");
  // After unlisten nothing more arrives.
  EXPECT_EQ(js(view(), "const h = window.__VELMORANT_HOST__; let n = 0;"
                       "const stop = await h.listen('native-security-change', () => { n += 1; });"
                       "stop(); await h.invoke('emit'); await new Promise((r) => setTimeout(r, 200)); return n;"),
            "0");
}

TEST_F(HostGui, PolicyBlocksInlineScriptEvalAndForeignFetches) {
  load_app_page();
  EXPECT_EQ(js(view(), "return [window.inlineRan === undefined, window.evalRan === undefined, window.evalBlocked];"),
            R"([true,true,"EvalError"])");
  EXPECT_EQ(js(view(), "try { await fetch('http://127.0.0.1:9/x'); return 'fetched'; } catch (e) {"
                       "  await new Promise((r) => setTimeout(r, 100));"
                       "  return window.violations.includes('connect-src') ? 'blocked' : 'failed otherwise'; }"),
            R"("blocked")");
  EXPECT_EQ(js(view(), "return ['script-src-elem', 'script-src'].map((d) => window.violations.includes(d));"),
            "[true,true]");
}

void serve_foreign(WebKitURISchemeRequest* request, gpointer) {
  static const char page[] = "<!doctype html><p>foreign</p>";
  GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  g_object_unref(stream);
}

TEST_F(HostGui, AForeignOriginGetsNoHostObjectAndIsNotHeard) {
  webkit_web_context_register_uri_scheme(webkit_web_view_get_context(view()), "velmorant-foreign", serve_foreign,
                                         nullptr, nullptr);
  webkit_web_view_load_uri(view(), "velmorant-foreign://x/page.html");
  ASSERT_TRUE(spin_until([&] {
    const char* uri = webkit_web_view_get_uri(view());
    return !webkit_web_view_is_loading(view()) && uri != nullptr && std::string(uri).starts_with("velmorant-foreign:");
  }));
  EXPECT_EQ(js(view(), "return [document.body.textContent, typeof window.__VELMORANT_HOST__, typeof window.__VELMORANT_DESKTOP__];"),
            R"(["foreign","undefined","undefined"])");
  int before = calls_;
  EXPECT_EQ(js(view(), "return typeof (window.webkit && window.webkit.messageHandlers.velmorant);"), R"("undefined")");
  // Even a message on the channel itself (from its own world) is refused on a foreign origin.
  EXPECT_EQ(js_in_host_world(view(), "try { await window.webkit.messageHandlers.velmorant.postMessage({cmd: 'echo', args: '{}'});"
                                     " return 'answered'; } catch (e) { return 'refused'; }"),
            R"("refused")");
  EXPECT_EQ(calls_, before);
}

// Only the top frame's host script is heard. No child frame's page scripts see the message
// channel (it is in a world of its own): a same-page srcdoc frame, a sandboxed one (origin
// "null"), a data: frame and an app-origin page framed inside the app all find none, and no
// command runs. In the channel's own world, a message without the channel token is refused. The policy and the navigation rules here admit inline scripts, srcdoc and data:
// frames (the program's refuse them) so the children can try.
TEST_F(HostGui, OnlyTheTopFrameOfTheAppOriginIsHeard) {
  make_host({}, {}, "default-src 'self'; script-src 'self' 'unsafe-inline'; frame-src 'self' data:",
            {"about:srcdoc", "data:"});
  load_app_page();
  const int before = calls_;
  EXPECT_EQ(js(view(), R"JS(
    const results = {};
    window.addEventListener('message', (e) => { results[e.data.frame] = e.data.result; });
    const probe = (name) => '<script>' +
      'const report = (r) => parent.postMessage({frame: "' + name + '", result: r}, "*");' +
      'const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmorant;' +
      'if (!h) { report("no channel"); } else {' +
      '  const tries = [{cmd: "echo", args: "{}"}, {cmd: "echo", args: "{}", token: ""}, {cmd: "echo", args: "{}", token: "0".repeat(64)}];' +
      '  Promise.all(tries.map((m) => h.postMessage(m).then(() => "answered", () => "refused")))' +
      '    .then((r) => report(r.every((x) => x === "refused") ? "refused" : "answered")); }' +
      '<\/script>';
    const frame = (setup) => { const f = document.createElement('iframe'); setup(f); document.body.appendChild(f); };
    frame((f) => { f.srcdoc = probe('srcdoc'); });
    frame((f) => { f.setAttribute('sandbox', 'allow-scripts'); f.srcdoc = probe('sandboxed'); });
    frame((f) => { f.src = 'data:text/html,' + encodeURIComponent(probe('data')); });
    frame((f) => { f.src = '/child.html'; });
    for (let i = 0; i < 500 && Object.keys(results).length < 4; i++) await new Promise((r) => setTimeout(r, 10));
    return [results.srcdoc, results.sandboxed, results.data, results.child];
  )JS"),
            R"(["no channel","no channel","no channel","no channel"])");
  // The top frame's own raw channel without the token is refused as well; the host object works.
  EXPECT_EQ(js_in_host_world(view(), "try { await window.webkit.messageHandlers.velmorant.postMessage({cmd: 'echo', args: '{}'});"
                                     " return 'answered'; } catch (e) { return 'refused'; }"),
            R"("refused")");
  EXPECT_EQ(calls_, before);
  EXPECT_EQ(js(view(), "return await window.__VELMORANT_HOST__.invoke('echo', {a: 1});"), R"({"a":1})");
}

// A command name is read whole: an embedded NUL does not cut it short.
TEST_F(HostGui, CommandNamesKeepEmbeddedNulCharacters) {
  load_app_page();
  EXPECT_EQ(js(view(), "try { await window.__VELMORANT_HOST__.invoke('echo\\u0000x', {}); return 'ran echo'; }"
                       " catch (e) { return e === 'Command echo\\u0000x not found'; }"),
            "true");
}

TEST_F(HostGui, OtherOriginsAndNewWindowsAreRefused) {
  load_app_page();
  EXPECT_EQ(js(view(), "return window.open('velmorant://app/index.html') === null;"), "true");
  js(view(), "location.href = 'https://example.invalid/'; return 0;");
  spin_for(300);
  EXPECT_TRUE(std::string(webkit_web_view_get_uri(view())).starts_with("velmorant://app/"));
  EXPECT_EQ(js(view(), "return window.bootRan === true;"), "true");  // still the same document
}

TEST_F(HostGui, ZoomFollowsTheApp) {
  load_app_page();
  ASSERT_TRUE(host_->app().set_zoom("main", 1.25));
  EXPECT_TRUE(spin_until([&] { return webkit_web_view_get_zoom_level(view()) == 1.25; }));
  ASSERT_TRUE(host_->app().set_zoom("main", 0.75));
  EXPECT_TRUE(spin_until([&] { return webkit_web_view_get_zoom_level(view()) == 0.75; }));
}

TEST_F(HostGui, ClosingTheWindowLocksTheSessionWithoutAnEvent) {
  auto session = std::make_shared<FakeSession>();
  host_->app().state().manage<desktop::SessionPort>(session);
  load_app_page();
  EXPECT_GE(session->cancels.load(), 2);  // page load start and finish
  EXPECT_EQ(js(view(), "window.events = 0; await window.__VELMORANT_HOST__.listen('native-security-change', () => { window.events += 1; }); return 1;"),
            "1");
  EXPECT_EQ(session->locks.load(), 0);
  gtk_window_close(host_->window());
  EXPECT_TRUE(spin_until([&] { return host_->window() == nullptr; }));
  EXPECT_EQ(session->locks.load(), 2);  // close requested, then destroyed
}

TEST_F(HostGui, TheIdleMonitorsLockReachesThePageOnce) {
  auto session = std::make_shared<FakeSession>();
  host_->app().state().manage<desktop::SessionPort>(session);
  load_app_page();
  js(view(), "window.seen = []; await window.__VELMORANT_HOST__.listen('native-security-change', (e) => window.seen.push(e.payload)); return 0;");
  App app = host_->app();
  session->idle = true;
  std::thread([app] {
    desktop::idle_lock_monitor_pass(app);  // locks: one event
    desktop::idle_lock_monitor_pass(app);  // stays locked: none
  }).join();
  EXPECT_EQ(js(view(), "await new Promise((r) => setTimeout(r, 300)); return window.seen;"), R"(["IDLE_LOCKED"])");
}

TEST_F(HostGui, PageStorageIsKeptBetweenRuns) {
  auto dir = std::filesystem::temp_directory_path() / ("velmorant-storage-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  make_host(dir);
  load_app_page();
  EXPECT_EQ(js(view(), "localStorage.setItem('velmorant.interface-scale.v1', '110'); return localStorage.getItem('velmorant.interface-scale.v1');"),
            R"("110")");
  host_.reset();
  spin_for(500);
  make_host(dir);
  load_app_page();
  EXPECT_EQ(js(view(), "return localStorage.getItem('velmorant.interface-scale.v1');"), R"("110")");
  host_.reset();
  spin_for(200);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmorant::host

namespace velmorant::host {
namespace {

TEST(HostBuilder, ASetupFailureStopsStartUpWithItsText) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  HostConfig c;
  c.identifier = "systems.quorvast.velmorant.test";
  c.window.url = "velmorant://app/index.html";
  c.assets = &assets().table();
  Builder builder;
  builder.setup([](App&) -> std::expected<void, std::string> { return std::unexpected(std::string("vault path is invalid")); });
  auto result = builder.run(std::move(c));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Failed to setup app: error encountered during setup hook: vault path is invalid");
}

// A file the page builds as a blob and offers for saving is written under the page's file
// name; other downloads are refused, and an existing file is never replaced.
TEST_F(HostGui, PageDownloadsBecomeFiles) {
  if (!VELMORANT_TEST_AUTOMATION_BUILD) GTEST_SKIP() << "the download folder is a test-build setting";
  const auto dir = std::filesystem::temp_directory_path() / ("velmorant-downloads-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "inner");
  make_host({}, dir / "inner");
  load_app_page();

  const auto save = [&](const std::string& href_expr, const std::string& name) {
    return js(view(), "const a = document.createElement('a'); a.href = " + href_expr + "; a.download = '" + name +
                          "'; document.body.append(a); a.click(); a.remove(); return a.href.split(':')[0];");
  };
  const auto blob = [](const std::string& text) {
    return "URL.createObjectURL(new Blob(['" + text + "'], {type: 'application/json'}))";
  };
  const auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string name = "my_wallet_-1765870000000.velmorant-wallet-backup.json";
  const auto file = dir / "inner" / name;

  EXPECT_EQ(save(blob(R"({\"version\":1})"), name), R"("blob")");
  ASSERT_TRUE(spin_until([&] { return read(file) == R"({"version":1})"; })) << read(file);
  // The page stays where it was.
  EXPECT_EQ(std::string(webkit_web_view_get_uri(view())), "velmorant://app/index.html");

  // Saved again under the same name: the first file stays as it was.
  EXPECT_EQ(save(blob("second"), name), R"("blob")");
  // A suggested name with a path keeps to the folder.
  EXPECT_EQ(save(blob("third"), "../escaped.json"), R"("blob")");
  // Not a blob of the app: nothing is downloaded.
  EXPECT_EQ(save("'data:application/json,{}'", "data.json"), R"("data")");
  spin_for(1500);
  EXPECT_EQ(read(file), R"({"version":1})");
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "inner" / "data.json"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "inner")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"escaped.json", name}));
  std::filesystem::remove_all(dir);
}

// Without a test folder, a page download opens the save dialog proposing the page's file
// name; the file is written where the user accepts it, and nowhere when the user cancels.
TEST_F(HostGui, PageDownloadAsksWhereToSave) {
  const auto dir = std::filesystem::temp_directory_path() / ("velmorant-save-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  load_app_page();
  const auto save_dialog = test::visible_save_dialog;
  const auto offer = [&](const std::string& text) {
    js(view(), "const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob(['" + text +
                   "'])); a.download = 'savings-1.velmorant-wallet-backup.json'; document.body.append(a); a.click(); "
                   "a.remove(); return true;");
    GtkFileChooser* chooser = nullptr;
    EXPECT_TRUE(spin_until([&] { return (chooser = save_dialog()) != nullptr; }));
    return chooser;
  };

  GtkFileChooser* chooser = offer("kept");
  ASSERT_NE(chooser, nullptr);
  gchar* proposed = gtk_file_chooser_get_current_name(chooser);
  EXPECT_STREQ(proposed, "savings-1.velmorant-wallet-backup.json");
  g_free(proposed);
  gtk_file_chooser_set_current_folder(chooser, dir.c_str());
  gtk_file_chooser_set_current_name(chooser, "chosen.json");
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  const auto file = dir / "chosen.json";
  ASSERT_TRUE(spin_until([&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}) == "kept";
  }));

  chooser = offer("dropped");
  ASSERT_NE(chooser, nullptr);
  gtk_file_chooser_set_current_folder(chooser, dir.c_str());
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  spin_for(1000);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmorant::host
