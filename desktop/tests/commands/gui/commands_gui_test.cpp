// The command layer through the real window (run under a display; CI uses xvfb-run): the page
// calls the commands through its host object and gets JSON or the plain failure text back, the
// lock event reaches it, and the blocking commands answer from the pool through the main loop.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "commands/dispatcher.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "host/host.hpp"
#include "ipc/core_state.hpp"
#include "secure_storage/in_memory_keychain.hpp"
#include "signing/ed25519.hpp"
#include "support/page_script.hpp"
#include "support/test_assets.hpp"

namespace velmorant::desktop {
namespace {

// Built on first use and kept until the process ends, because each host's configuration holds a
// pointer to its table.
const test::TestAssets& assets() {
  static const test::TestAssets a(test::TestAssets::Files{
      {"/index.html", "<!doctype html><html><head><meta charset=utf-8></head><body><p id=p>x</p></body></html>"},
  });
  return a;
}

// Waits here are 60 s.
constexpr int kWaitMs = 60000;

// Runs the main loop until done answers true or the time is up, and tells which. A condition that
// stays false turns it into a fixed pause, as TearDown uses it.
bool spin_until(const std::function<bool()>& done, int timeout_ms = kWaitMs) {
  return test::spin_until(done, timeout_ms);
}

// Runs an async function body in the page and answers its result as JSON.
std::string js(WebKitWebView* view, const std::string& body) { return test::page_result(view, body, kWaitMs); }

// A seed of one repeated byte gives the same key on every run, and different bytes give different
// keys.
ed25519::SigningKey service_key(std::uint8_t seed_byte) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(seed_byte);
  return ed25519::SigningKey::from_seed(seed);
}

// Each test gets its own window, core and empty vault, so it starts without a wallet. Members are
// destroyed in reverse order, which keeps protection_ alive longer than host_, whose core uses its
// provider.
class CommandsGui : public ::testing::Test {
 protected:
  // gtk_init_check reports a missing display as false, where gtk_init would end the process before
  // the test could say why.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  void SetUp() override {
    // The process id keeps test runs going on at the same time apart. Tests within one process
    // share the path, so it is cleared both here and in TearDown.
    dir_ = std::filesystem::temp_directory_path() / ("velmorant-commands-gui-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const auto vault_path = dir_ / "velmorant-vault.json";
    protection_ = velmorant::testing::make_in_memory_protection(vault_path);

    host::HostConfig c;
    c.product_name = "Velmorant";
    c.version = "9.9.9";
    c.identifier = "systems.quorvast.velmorant.test";
    c.window.title = "Velmorant";
    c.window.url = "velmorant://app/index.html";
    c.content_security_policy = "default-src 'self'";
    c.assets = &assets().table();
    host::Hooks hooks;
    // Calls the page makes through its host object arrive at this dispatcher, the same one the
    // tests below exercise.
    hooks.invoke = invoke_dispatcher;
    host_ = host::Host::create(std::move(c), std::move(hooks));
    ServiceKeys keys{codec::hex_encode(service_key(0x51).public_key()), codec::hex_encode(service_key(0x52).public_key()),
                     codec::hex_encode(service_key(0x53).public_key())};
    // The core is put in place before the hooks are enabled and the page is loaded, so no page
    // call can arrive while there is no core to answer it.
    host_->app().state().manage<ipc::SharedCore>(
        std::make_shared<ipc::SharedCore>(*VaultStore::open(vault_path, protection_.provider), std::move(keys)));
    host_->enable_hooks(true);
    host_->load_start_page();
    // The address is checked as well because a view that has not begun to load also counts as not
    // loading. The null check comes before the std::string is built, which a null pointer would
    // break.
    ASSERT_TRUE(spin_until([&] {
      const char* uri = webkit_web_view_get_uri(view());
      return !webkit_web_view_is_loading(view()) && uri != nullptr && std::string(uri).starts_with("velmorant://app/");
    }));
    // Awaiting listen means the listener is registered before the test body runs, so a later lock
    // event is not missed. Only the payloads are kept, in arrival order.
    js(view(), "window.events = []; await window.__VELMORANT_HOST__.listen('native-security-change', "
               "(e) => window.events.push(e.payload)); return 0;");
  }

  void TearDown() override {
    // The host goes first, then the main loop runs for 50 ms so that work left over from closing
    // the window can finish before the vault directory is deleted.
    host_.reset();
    spin_until([] { return false; }, 50);
    std::filesystem::remove_all(dir_);
  }

  WebKitWebView* view() { return host_->webview(); }

  // ["ok", value] or ["err", the rejection text].
  std::string invoke(const std::string& name, const std::string& args_js = "{}") {
    // The catch turns a rejection into an ordinary result, so both outcomes come back as JSON. The
    // name and arguments are pasted in as script source: args_js must be a valid expression and
    // the name must contain no quote.
    return js(view(), "try { return ['ok', await window.__VELMORANT_HOST__.invoke('" + name + "', " + args_js +
                          ")]; } catch (e) { return ['err', e]; }");
  }

  std::filesystem::path dir_;
  velmorant::testing::InMemoryProtection protection_;
  std::unique_ptr<host::Host> host_;
};

// Wallet lifecycle: the password policy, a staged wallet, its words, unlocked, locked with the
// event, unlocked again.
TEST_F(CommandsGui, WalletLifecycle) {
  EXPECT_EQ(invoke("create_wallet", "{password: 'weak', passwordConfirmation: 'weak', walletName: 'Main'}"),
            R"(["err","PASSWORD_POLICY_INVALID"])");
  // Verification indices count from 1, so index 3 picks recovery_words[2]. The 100 ms pause lets
  // the lock event reach the page before window.events is read. The last unlock leaves out the
  // password to show that the argument error reaches the page as plain text.
  EXPECT_EQ(js(view(), R"(
      const h = window.__VELMORANT_HOST__;
      const staged = await h.invoke('create_wallet', {password: 'Correct-Horse-9', passwordConfirmation: 'Correct-Horse-9', walletName: 'Main'});
      const words = staged.verification_indices.map((i) => staged.recovery_words[i - 1]);
      const info = await h.invoke('verify_recovery_words', {walletId: staged.wallet.wallet_id, indices: staged.verification_indices, words});
      window.walletId = info.wallet_id;
      const before = (await h.invoke('security_status')).state;
      await h.invoke('lock_wallet');
      await new Promise((r) => setTimeout(r, 100));
      const after = (await h.invoke('security_status')).state;
      let wrong;
      try { await h.invoke('unlock_wallet', {walletId: info.wallet_id}); } catch (e) { wrong = e; }
      return [info.wallet_name, info.backup_verified, before, after, window.events, wrong];
  )"),
            R"(["Main",true,"UNLOCKED","LOCKED",["LOCKED"],"invalid args `password` for command `unlock_wallet`: command unlock_wallet missing required key password"])");
  // Each script runs as its own function body, so its constants are gone afterwards; the wallet id
  // survives because it was stored on window.
  EXPECT_EQ(js(view(), "const info = await window.__VELMORANT_HOST__.invoke('unlock_wallet', "
                       "{walletId: window.walletId, password: 'Correct-Horse-9'}); return info.wallet_id === window.walletId;"),
            "true");
}

// Signing: a device-key signature answered as its record; an approved-Bitcoin refusal answered
// as a send code.
TEST_F(CommandsGui, Signing) {
  // No wallet has been created yet, and the core reports this as locked.
  EXPECT_EQ(invoke("sign_auth_challenge", "{challenge: 'hello'}"), R"(["err","wallet is locked"])");
  // Confirming the recovery words leaves the session unlocked, which the signing calls below need.
  js(view(), R"(
      const h = window.__VELMORANT_HOST__;
      const staged = await h.invoke('create_wallet', {password: 'Correct-Horse-9', passwordConfirmation: 'Correct-Horse-9', walletName: 'Main'});
      const words = staged.verification_indices.map((i) => staged.recovery_words[i - 1]);
      await h.invoke('verify_recovery_words', {walletId: staged.wallet.wallet_id, indices: staged.verification_indices, words});
      return 0;)");
  // The signature depends on a key the test does not know, so only its shape is checked: a single
  // field that decodes from base64 to 64 bytes.
  EXPECT_EQ(js(view(), "const r = await window.__VELMORANT_HOST__.invoke('sign_auth_challenge', {challenge: 'hello'});"
                       "return [Object.keys(r), atob(r.signature).length];"),
            R"([["signature"],64])");
  const std::string refused =
      invoke("sign_authorized_approved_bitcoin",
             "{envelope: {payloadBase64: 'e30=', signatureBase64: 'AAAA'}, psbt: 'cHNidP8=', binding: '{}', "
             "capability: 'x', authorization: 'y'}");
  // Only the prefix is compared, because the point is that the page gets a send code and not which
  // check refused first.
  EXPECT_TRUE(refused.starts_with(R"(["err","SEND_)")) << refused;
}

// Contacts: the blocking task answers from the pool through the main loop.
TEST_F(CommandsGui, Contacts) {
  // This test creates no wallet, so both commands fail, and the page sees the short contacts text
  // instead of a longer description.
  EXPECT_EQ(invoke("read_contacts_v2", "{localWalletId: 'a', serverWalletId: 'b', devicePublicKey: 'c'}"),
            R"(["err","unavailable"])");
  EXPECT_EQ(invoke("write_contacts_v2", "{localWalletId: 'a', serverWalletId: 'b', devicePublicKey: 'c', contacts: '[]'}"),
            R"(["err","unavailable"])");
}

// Proofs and the interface scale.
TEST_F(CommandsGui, ProofsAndScale) {
  EXPECT_EQ(invoke("prove_profile_name", "{proof: 'p', challengeSignature: 'c', name: 'n', salt: 's', password: 'x'}"),
            R"(["err","PROFILE_AUTHORIZATION_REJECTED"])");
  const std::string never = invoke("prove_auto_lock_never", "{proof: 'p', password: 'x'}");
  // Any code of this family will do; the exact reason is left open.
  EXPECT_TRUE(never.starts_with(R"(["err","AUTO_LOCK_)")) << never;
  EXPECT_EQ(invoke("set_interface_scale", "{percent: 77}"), R"(["err","Invalid interface scale"])");
  EXPECT_EQ(invoke("set_interface_scale", "{percent: 125}"), R"(["ok",null])");
  // 125 percent becomes a zoom of 1.25, which a double holds exactly, so == works here. The wait
  // allows for the zoom being applied after the command has answered.
  EXPECT_TRUE(spin_until([&] { return webkit_web_view_get_zoom_level(view()) == 1.25; }, 5000));
}

}  // namespace
// A 64 MB argument is refused from its length before it is copied or parsed, and the status
// query behind it is answered at once. The times are printed as figures, never checked.
TEST_F(CommandsGui, AHugeArgumentIsRefusedAndHoldsNothingUp) {
  // The string alone is 67,108,864 characters. An unknown command gets the same refusal as a known
  // one, which shows that the size is checked before the name matters. The first status call,
  // timed without the load, is the figure to compare with.
  const std::string figures = js(view(), R"(
      const h = window.__VELMORANT_HOST__;
      const huge = 'a'.repeat(64 * 1024 * 1024);
      const base = performance.now();
      await h.invoke('security_status');
      const normal = performance.now() - base;
      const results = [];
      for (const name of ['security_status', 'no_such_command']) {
        const start = performance.now();
        let refusal;
        try { await h.invoke(name, {x: huge}); } catch (e) { refusal = e; }
        const refused = performance.now();
        const status = (await h.invoke('security_status')).state;
        results.push([name, refusal, status, refused - start, performance.now() - refused]);
      }
      return [normal, results];
  )");
  // The layout is the normal time, then one row per command: name, refusal, status, milliseconds
  // until refused, milliseconds for the status query after it.
  const auto parsed = json::parse(figures);
  ASSERT_TRUE(parsed) << figures;
  for (const auto& r : (*parsed)[1]) {
    EXPECT_EQ(r[1], "invoke message too large") << figures;
    // LOCKED is the expected state, since no wallet was created; it shows the core still answers
    // properly after the refusal.
    EXPECT_EQ(r[2], "LOCKED");
    std::printf("[ figure ] 64 MB argument to %s: refused after %.1f ms (page side, stringify included); "
                "the next security_status answered in %.1f ms (normally %.1f ms)\n",
                r[0].get<std::string>().c_str(), r[3].get<double>(), r[4].get<double>(), (*parsed)[0].get<double>());
  }
}

}  // namespace velmorant::desktop
