// What one hostile message from the page costs the window's main thread: the real host, the
// real command layer and a real session in a real window (run under a display, e.g.
//   xvfb-run -a build/<dir>/bench/window_messages_bench [runs]
// ). A timer on the main loop fires every millisecond; the longest gap between two of its
// ticks while a message is handled is the time the window could neither redraw nor close
// ("main thread ms"). Each message is sent by the page through its host object (the text made
// in the page's own process), then the page times the next security_status against its time
// with nothing before it. The last row posts its message straight to the native channel from the
// channel's own script world, where page scripts cannot reach: what one huge message costs the
// window once it has crossed over (a page script could post such messages before the channel
// moved out of its world). "commands" is the command layer's share of the main thread (the
// longest single dispatch). Figures are the median of the runs (default 5); printing only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/dispatcher.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "host/core/host_script.hpp"
#include "host/host.hpp"
#include "ipc/core_state.hpp"
#include "secure_storage/in_memory_keychain.hpp"
#include "signing/ed25519.hpp"
#include "support/page_script.hpp"
#include "support/test_assets.hpp"

namespace velmorant {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 120000;

// The longest main-loop gap since the last reset, in milliseconds.
struct GapProbe {
  Clock::time_point last = Clock::now();
  double longest_ms = 0;
  void reset() {
    last = Clock::now();
    longest_ms = 0;
  }
  static gboolean tick(gpointer data) {
    auto* self = static_cast<GapProbe*>(data);
    const auto now = Clock::now();
    self->longest_ms = std::max(self->longest_ms, std::chrono::duration<double, std::milli>(now - self->last).count());
    self->last = now;
    return G_SOURCE_CONTINUE;
  }
};

ed25519::SigningKey service_key(std::uint8_t seed_byte) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(seed_byte);
  return ed25519::SigningKey::from_seed(seed);
}

// The page's script for one case: builds the argument object, times security_status alone,
// sends the message, then times the next security_status. Answers [refusal, normal ms, next ms].
std::string case_script(const std::string& command, const std::string& make_args, bool straight) {
  const std::string send =
      straight ? "new Promise((r) => { document.addEventListener('velmorant-bench-answer', (e) => r(String(e.detail)),"
                 " {once: true}); document.dispatchEvent(new Event('velmorant-bench-post')); })"
               : "h.invoke('" + command + "', args).then(() => 'accepted', (e) => String(e).slice(0, 160))";
  return R"(
      const h = window.__VELMORANT_HOST__;
      const args = (() => { )" + make_args + R"( })();
      await new Promise((r) => setTimeout(r, 50));
      let start = performance.now();
      await h.invoke('security_status');
      const normal = performance.now() - start;
      const sent = )" + send + R"(;
      start = performance.now();
      await h.invoke('security_status');
      const next = performance.now() - start;
      const refusal = await sent;
      return [refusal, normal, next];
  )";
}

struct Case {
  std::string label;
  std::string command;
  std::string make_args;  // a function body returning the argument object
  // Posted straight to the channel from its own world (made there: make_args is unused).
  bool straight = false;
};

// Run in the channel's world before a straight case: the message is made, then posted when the
// page asks (an event on the document), and the channel's answer handed back the same way.
constexpr const char* straight_setup = R"(
      const text = 'a'.repeat(64 * 1000 * 1000);
      document.addEventListener('velmorant-bench-post', () => {
        const answer = (t) => document.dispatchEvent(new CustomEvent('velmorant-bench-answer', {detail: t}));
        window.webkit.messageHandlers.velmorant.postMessage({cmd: 'security_status', args: text, token: ''})
          .then(() => answer('accepted'), (e) => answer(String(e && e.message || e)));
      }, {once: true});
      return 0;
)";

std::vector<Case> cases() {
  const std::string mib16 = "16 * 1024 * 1024";
  return {
      {"nothing before it (the floor)", "security_status", "return {};"},
      {"intent of zeros at the 1.25 MiB message bound", "sign_authorized_transaction",
       "const n = (1280 * 1024 - 200) / 2; return {intent: new Array(n).fill(0), binding: 'b', capability: 'c', "
       "authorization: 'a'};"},
      {"intent of nested arrays at the 1.25 MiB message bound", "sign_authorized_transaction",
       "const n = (1280 * 1024 - 200) / 6; const a = []; for (let i = 0; i < n; ++i) a.push([[0]]); "
       "return {intent: a, binding: 'b', capability: 'c', authorization: 'a'};"},
      {"challenge at the 1.25 MiB message bound", "sign_auth_challenge",
       "return {challenge: 'a'.repeat(1280 * 1024 - 40)};"},
      {"contact list at the 1.25 MiB message bound", "write_contacts_v2",
       "return {localWalletId: 'l', serverWalletId: 's', devicePublicKey: 'd', contacts: 'a'.repeat(1280 * 1024 - 200)};"},
      {"15 MiB intent of zeros", "sign_authorized_transaction",
       "const n = 15 * 1024 * 1024 / 2; return {intent: new Array(n).fill(0), binding: 'b', capability: 'c', authorization: 'a'};"},
      {"16 MiB challenge", "sign_auth_challenge", "return {challenge: 'a'.repeat(" + mib16 + ")};"},
      {"64 MB message", "security_status", "return {x: 'a'.repeat(64 * 1000 * 1000)};"},
      {"64 MB message straight to the channel", "security_status", "return {};", true},
  };
}

// Starts an async function body in the page (in the named script world, or the page's own) and
// answers where its result (JSON, or "ERROR: ...") will be.
struct ScriptResult {
  bool done = false;
  std::string text;
};

std::shared_ptr<ScriptResult> start_script(WebKitWebView* view, const std::string& script, const char* world) {
  auto result = std::make_shared<ScriptResult>();
  auto* held = new std::shared_ptr<ScriptResult>(result);
  webkit_web_view_call_async_javascript_function(
      view, script.c_str(), -1, nullptr, world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* r = static_cast<std::shared_ptr<ScriptResult>*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
        if (value != nullptr) {
          char* json = jsc_value_to_json(value, 0);
          (*r)->text = json != nullptr ? json : "";
          g_free(json);
          g_object_unref(value);
        } else {
          (*r)->text = std::string("ERROR: ") + error->message;
          g_error_free(error);
        }
        (*r)->done = true;
        delete r;
      },
      held);
  return result;
}

// Blocking iterations: the probe's own timer wakes the loop every millisecond.
bool wait_for(const ScriptResult& result) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!result.done && Clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  return result.done;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int run(int runs) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display (run under xvfb-run -a)\n");
    return 1;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("velmorant-window-messages-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto vault_path = dir / "velmorant-vault.json";
  auto protection = velmorant::testing::make_in_memory_protection(vault_path);

  static const test::TestAssets assets(test::TestAssets::Files{
      {"/index.html", "<!doctype html><html><head><meta charset=utf-8></head><body><p>x</p></body></html>"}});
  host::HostConfig c;
  c.product_name = "Velmorant";
  c.version = "9.9.9";
  c.identifier = "systems.quorvast.velmorant.bench";
  c.window.title = "Velmorant";
  c.window.url = "velmorant://app/index.html";
  c.content_security_policy = "default-src 'self'";
  c.assets = &assets.table();
  host::Hooks hooks;
  // The command layer's own share of the main thread: the longest single dispatch.
  static double longest_dispatch_ms = 0;
  hooks.invoke = [](const host::App& app, host::Invocation& inv) {
    const auto start = Clock::now();
    const bool handled = desktop::invoke_dispatcher(app, inv);
    longest_dispatch_ms =
        std::max(longest_dispatch_ms, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return handled;
  };
  auto host = host::Host::create(std::move(c), std::move(hooks));
  ServiceKeys keys{codec::hex_encode(service_key(0x51).public_key()),
                            codec::hex_encode(service_key(0x52).public_key()),
                            codec::hex_encode(service_key(0x53).public_key())};
  host->app().state().manage<ipc::SharedCore>(
      std::make_shared<ipc::SharedCore>(*VaultStore::open(vault_path, protection.provider), std::move(keys)));
  host->enable_hooks(true);
  host->load_start_page();
  WebKitWebView* view = host->webview();
  if (!test::spin_until(
          [&] {
            const char* uri = webkit_web_view_get_uri(view);
            return !webkit_web_view_is_loading(view) && uri != nullptr && std::string(uri).starts_with("velmorant://app/");
          },
          kWaitMs)) {
    std::fprintf(stderr, "the page did not load\n");
    return 1;
  }

  GapProbe probe;
  g_timeout_add_full(G_PRIORITY_HIGH, 1, &GapProbe::tick, &probe, nullptr);

  std::printf("%-52s %8s %8s %8s %8s   %s\n", "message", "main ms", "commands", "next ms", "normal", "answer");
  for (const Case& one : cases()) {
    std::vector<double> main_ms, next_ms, normal_ms, dispatch_ms;
    std::string refusal;
    for (int i = 0; i < runs; ++i) {
      if (one.straight) {
        const std::string world(host::host_world_name);
        const auto setup = start_script(view, straight_setup, world.c_str());
        if (!wait_for(*setup) || setup->text != "0") {
          std::fprintf(stderr, "%s: the channel's world did not answer\n", one.label.c_str());
          return 1;
        }
      }
      // The page builds the message before the probe counts: only its handling is measured.
      const std::string script = case_script(one.command, one.make_args, one.straight);
      probe.reset();
      longest_dispatch_ms = 0;
      const auto result = start_script(view, script, nullptr);
      if (!wait_for(*result)) {
        std::fprintf(stderr, "%s: no answer\n", one.label.c_str());
        return 1;
      }
      const auto parsed = json::parse(result->text);
      if (!parsed || !parsed->is_array()) {
        std::fprintf(stderr, "%s: %s\n", one.label.c_str(), result->text.substr(0, 200).c_str());
        return 1;
      }
      refusal = (*parsed)[0].get<std::string>();
      normal_ms.push_back((*parsed)[1].get<double>());
      next_ms.push_back((*parsed)[2].get<double>());
      main_ms.push_back(probe.longest_ms);
      dispatch_ms.push_back(longest_dispatch_ms);
    }
    std::printf("%-52s %8.1f %8.1f %8.1f %8.1f   %s\n", one.label.c_str(), median(main_ms), median(dispatch_ms),
                median(next_ms), median(normal_ms), refusal.c_str());
    std::fflush(stdout);
  }
  host.reset();
  test::spin_until([] { return false; }, 50);
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace
}  // namespace velmorant

int main(int argc, char** argv) { return velmorant::run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5); }
