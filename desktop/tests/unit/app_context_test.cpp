#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/app_context.hpp"
#include "app/lifecycle.hpp"
#include "app/startup.hpp"
#include "build_settings.hpp"
#include "common/codec.hpp"
#include "host/core/asset_table.hpp"
#include "host/core/csp.hpp"
#include "support/test_assets.hpp"

namespace velmorant::desktop {
namespace {

const test::TestAssets& assets() {
  static const test::TestAssets a(test::TestAssets::Files{{"/index.html", "<p>x</p>"}});
  return a;
}

TEST(AppContext, IdentityWindowPolicyAndUpdater) {
  AppContext ctx = build_context(assets().table());
  EXPECT_EQ(ctx.package.product_name, "Velmorant");
  EXPECT_EQ(ctx.package.version, "1.0.73");
  EXPECT_EQ(ctx.package.identifier, "systems.quorvast.velmorant");
  EXPECT_EQ(ctx.package.description, "Velmorant native wallet security boundary");
  EXPECT_EQ(ctx.package.build_package_name, "velmorant-desktop");
  const host::HostConfig& h = ctx.host;
  EXPECT_EQ(h.window.label, "main");
  EXPECT_EQ(h.window.title, "Velmorant");
  EXPECT_EQ(h.window.url, "velmorant://app/index.html");
  EXPECT_EQ(h.window.width, 1440);
  EXPECT_EQ(h.window.height, 960);
  EXPECT_EQ(h.window.min_width, 1100);
  EXPECT_EQ(h.window.min_height, 720);
  EXPECT_TRUE(h.window.resizable);
  EXPECT_FALSE(h.window.center);
  EXPECT_FALSE(h.window.maximized);
  EXPECT_FALSE(h.window.fullscreen);
  EXPECT_EQ(h.window.background.red, 0x08);
  EXPECT_EQ(h.window.background.green, 0x09);
  EXPECT_EQ(h.window.background.blue, 0x0a);
  EXPECT_EQ(h.content_security_policy, host::content_security_policy(csp_settings()));
  EXPECT_EQ(h.assets, &assets().table());
  EXPECT_EQ(h.icon.width, 512);
  EXPECT_EQ(h.icon.height, 512);
  EXPECT_EQ(h.icon.rgba.size(), 1048576u);
  EXPECT_EQ(h.identifier, "systems.quorvast.velmorant");
  EXPECT_EQ(h.window_class, "Velmorant");
  EXPECT_EQ(h.data_folder, build_settings::demo ? "velmorant-demo" : "systems.quorvast.velmorant");
  EXPECT_FALSE(h.automation);
  EXPECT_TRUE(h.test_foreign_prefixes.empty());
  ASSERT_EQ(ctx.updater.endpoints.size(), 1u);
  EXPECT_TRUE(ctx.updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(ctx.updater.endpoints[0].ends_with("/updates/latest.json"));
  EXPECT_EQ(ctx.updater.windows_install_mode, "basicUi");
  EXPECT_EQ(ctx.bundle_icons, std::vector<std::string>{"icons/icon.icns"});
}

TEST(AppContext, TheWindowIconIsThePagesMark) {
  // The mark of frontend/src/ui/logo.tsx in its 64-unit square, drawn 8 times larger.
  const host::IconPixels icon = default_window_icon();
  ASSERT_EQ(icon.rgba.size(), 512u * 512u * 4u);
  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * 512 + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  constexpr std::array<int, 4> light{0xEF, 0xF6, 0xFF, 0xFF}, dot{0xBF, 0xDB, 0xFE, 0xFF}, clear{0, 0, 0, 0};
  struct Case {
    int x, y;
    std::array<int, 4> want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, clear}, {511, 511, clear}, {8, 256, clear},  // outside the rounded badge
           {160, 160, light}, {256, 368, light},               // the V's left arm and its point
           {256, 96, dot}}) {                                  // the dot above the V
    EXPECT_EQ(pixel(c.x, c.y), c.want) << c.x << "," << c.y;
  }
  // The badge is blue, opaque, lighter at the top left than at the bottom right; so is the space
  // between the V's arms.
  for (const auto& [x, y] : {std::pair{100, 100}, std::pair{412, 412}, std::pair{256, 200}, std::pair{40, 256}}) {
    const auto p = pixel(x, y);
    EXPECT_EQ(p[3], 0xFF) << x << "," << y;
    EXPECT_TRUE(p[2] > p[1] && p[1] > p[0]) << x << "," << y;
  }
  EXPECT_GT(pixel(100, 100)[1], pixel(412, 412)[1] + 30);
  // The right arm's facet: between its gradient's ends (#bfdbfe at its top, #60a5fa at its point).
  const auto facet = pixel(336, 200);
  EXPECT_TRUE(facet[0] > 0x60 && facet[0] < 0xBF && facet[3] == 0xFF) << facet[0];
  // An edge of the V is smoothed: the pixel it halves is a blend.
  int blended = 0;
  for (int x = 120; x < 140; ++x) {
    const auto p = pixel(x, 160);
    if (p[3] == 0xFF && p[0] > 0x40 && p[0] < 0xEF) ++blended;
  }
  EXPECT_GE(blended, 1);
}

TEST(AppContext, AFrontEndWithoutIndexIsABrokenBuild) {
  test::TestAssets no_index(test::TestAssets::Files{{"/a.js", "1"}});
  EXPECT_THROW(build_context(no_index.table()), std::runtime_error);
}

TEST(AppContext, SemanticVersions) {
  for (const char* ok : {"1.0.73", "0.0.0", "10.20.30", "1.0.0-alpha.1", "1.0.0+build.5", "1.0.0-rc.1+b"}) {
    EXPECT_TRUE(valid_semver(ok)) << ok;
  }
  for (const char* bad : {"1.0", "1.0.0.0", "01.0.0", "1.0.x", "", "1..0", "1.0.0-", "1.0.0+", "v1.0.0"}) {
    EXPECT_FALSE(valid_semver(bad)) << bad;
  }
}

std::string make_pubkey(std::string_view id_hex_override = {}, std::uint8_t top = 0xef) {
  Bytes key{'E', 'd', 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, top};
  for (int i = 0; i < 32; ++i) key.push_back(static_cast<std::uint8_t>(i));
  std::string id = id_hex_override.empty() ? "EFCDAB8967452301" : std::string(id_hex_override);
  std::string file = "untrusted comment: minisign public key " + id + "\n" + codec::base64_encode(key) + "\n";
  return codec::base64_encode(as_bytes(file));
}

TEST(AppContext, UpdateKeyForm) {
  std::string good = make_pubkey();
  EXPECT_EQ(good.size(), 152u);
  EXPECT_TRUE(valid_update_pubkey(good));
  EXPECT_FALSE(valid_update_pubkey(make_pubkey("0123456789ABCDEF")));  // id does not match the key
  EXPECT_FALSE(valid_update_pubkey(make_pubkey("efcdab8967452301")));  // lower-case id
  // An id with a leading zero nibble is written without it, as minisign does.
  std::string short_id = make_pubkey("FCDAB8967452301", 0x0f);
  EXPECT_EQ(short_id.back(), '=');
  EXPECT_TRUE(valid_update_pubkey(short_id));
  EXPECT_TRUE(valid_update_pubkey(make_pubkey("0FCDAB8967452301", 0x0f)));
  EXPECT_FALSE(valid_update_pubkey(make_pubkey("FCDAB8967452302", 0x0f)));
  EXPECT_FALSE(valid_update_pubkey(good.substr(0, 148)));
  EXPECT_FALSE(valid_update_pubkey(""));
  std::string flipped = good;
  flipped[0] = flipped[0] == 'd' ? 'e' : 'd';
  EXPECT_FALSE(valid_update_pubkey(flipped));
}

TEST(StartupTexts, Exact) {
  EXPECT_EQ(thread_failure_text, "unable to create thread with 8MiB stack");
  EXPECT_EQ(shell_failure_text, "Velmorant desktop shell failed");
  EXPECT_EQ(context_failure_status, 101);
  EXPECT_EQ(context_stack_size, 8u * 1024u * 1024u);
  EXPECT_EQ(security_event, "native-security-change");
  EXPECT_EQ(vault_file_name, "velmorant-vault.json");
  EXPECT_EQ(idle_monitor_period_ms, 500);
}

}  // namespace
}  // namespace velmorant::desktop

namespace velmorant::desktop {
namespace {

// Only a build to install for users leaves the loopback development service out of the
// policy, and not when its own API origin is on loopback; test builds keep their policy text.
TEST(AppContext, InstallBuildsReachNoLoopbackServiceButTheirOwn) {
  struct Case {
    const char* api_origin;
    bool install_build;
    const char* connect_src;
  };
  const Case cases[] = {
      {"https://api.example.org", true, "connect-src 'self' https://api.example.org; "},
      {"https://api.example.org", false, "connect-src 'self' https://api.example.org http://127.0.0.1:8787; "},
      {"http://127.0.0.1:8787", false, "connect-src 'self' http://127.0.0.1:8787; "},
      {"http://127.0.0.1:8787", true, "connect-src 'self' http://127.0.0.1:8787; "},
      {"http://127.0.0.1:9000", true, "connect-src 'self' http://127.0.0.1:9000 http://127.0.0.1:8787; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.api_origin) + (c.install_build ? " install" : " test"));
    const std::string policy = host::content_security_policy(csp_settings_for(c.api_origin, 8787, c.install_build));
    EXPECT_NE(policy.find(c.connect_src), std::string::npos) << policy;
  }
  if (!build_settings::install_build && std::string_view(build_settings::api_origin) == "http://127.0.0.1:8787" &&
      build_settings::dev_service_port == 8787) {
    EXPECT_EQ(host::content_security_policy(csp_settings()),
              "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
              "font-src 'self' data:; connect-src 'self' http://127.0.0.1:8787; "
              "object-src 'none'; base-uri 'self'; frame-ancestors 'none'; form-action 'self'");
  }
}

// The page's service origin and the policy's connect-src come from one build setting: the
// embedded front end carries exactly the origin the policy admits.
TEST(AppContext, ThePageAndThePolicyNameTheSameApiOrigin) {
  const std::string origin = build_settings::api_origin;
  const std::string policy = host::content_security_policy(csp_settings());
  EXPECT_NE(policy.find("connect-src 'self' " + origin), std::string::npos) << policy;
  const host::AssetTable& table = host::embedded_assets();
  if (host::find_asset(table, "/assets/standin.js") != nullptr) GTEST_SKIP() << "the stand-in page is embedded";
  bool found = false;
  for (const host::AssetEntry& e : table.entries) {
    if (!e.path.ends_with(".js")) continue;
    auto body = host::decompress_asset(e);
    ASSERT_TRUE(body.has_value()) << e.path;
    if (body->find('"' + origin + '"') != std::string::npos) found = true;
  }
  EXPECT_TRUE(found) << "no script of the embedded front end names " << origin;
}

}  // namespace
}  // namespace velmorant::desktop

namespace velmorant::desktop {
namespace {

// The window's first frames have the page's own dark background: the index page's.
TEST(AppContext, TheWindowBackgroundIsTheIndexPages) {
  std::ifstream in(VELMORANT_FRONTEND_INDEX_HTML);
  ASSERT_TRUE(in) << VELMORANT_FRONTEND_INDEX_HTML;
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto& bg = build_context(assets().table()).host.window.background;
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", bg.red, bg.green, bg.blue);
  EXPECT_NE(page.find(std::string("<html lang=\"en\" style=\"background-color: ") + hex + "\">"), std::string::npos)
      << hex;
}

}  // namespace
}  // namespace velmorant::desktop
