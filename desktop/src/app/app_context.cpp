#include "app/app_context.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "build_settings.hpp"
#include "common/codec.hpp"
#include "host/core/app_origin.hpp"
#include "host/core/csp.hpp"

namespace velmorant::desktop {

namespace {

bool is_https_origin(std::string_view s) {
  if (!s.starts_with("https://")) return false;
  std::string_view rest = s.substr(8);
  if (rest.empty()) return false;
  for (char c : rest) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) return false;
  }
  return true;
}

// A locally run service for development: plain HTTP on the loopback address, with a port.
bool is_loopback_service_origin(std::string_view s) {
  constexpr std::string_view prefix = "http://127.0.0.1:";
  if (!s.starts_with(prefix) || s.size() == prefix.size()) return false;
  for (char c : s.substr(prefix.size())) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool numeric_identifier(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return part.size() == 1 || part.front() != '0';
}

bool dotted_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

bool valid_semver(std::string_view text) {
  std::string_view core = text;
  std::string_view build, pre;
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    if (!dotted_identifiers(build)) return false;
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    if (!dotted_identifiers(pre)) return false;
  }
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = core.find('.', start);
    std::string_view part = core.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!numeric_identifier(part)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 3;
}

bool valid_update_pubkey(std::string_view text) {
  // minisign writes the key id without leading zeros, so a key whose id starts with a zero
  // nibble is a few characters shorter than the usual 152.
  if (text.empty() || text.size() > 152) return false;
  auto decoded = codec::base64_decode(text);
  if (!decoded) return false;
  std::string file(decoded->begin(), decoded->end());
  static constexpr std::string_view prefix = "untrusted comment: minisign public key ";
  std::size_t eol = file.find('\n');
  if (!file.starts_with(prefix) || eol == std::string::npos || file.size() != eol + 1 + 57 || file.back() != '\n') {
    return false;
  }
  std::string_view id_hex = std::string_view(file).substr(prefix.size(), eol - prefix.size());
  if (id_hex.empty() || id_hex.size() > 16) return false;
  std::uint64_t shown = 0;
  for (char c : id_hex) {
    int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
    if (digit < 0) return false;
    shown = (shown << 4) | static_cast<std::uint64_t>(digit);
  }
  auto key = codec::base64_decode(std::string_view(file).substr(eol + 1, 56));
  if (!key || key->size() != 42 || (*key)[0] != 'E' || (*key)[1] != 'd') return false;
  std::uint64_t id = 0;  // little-endian on the wire
  for (int i = 9; i >= 2; --i) id = (id << 8) | (*key)[i];
  return shown == id;
}

host::CspSettings csp_settings_for(std::string_view api_origin, unsigned dev_service_port, bool install_build) {
  const bool loopback_api = api_origin.starts_with("http://127.0.0.1:") || api_origin.starts_with("http://localhost:") ||
                            api_origin.starts_with("http://[::1]:");
  return host::CspSettings{api_origin, dev_service_port, !install_build || loopback_api};
}

host::CspSettings csp_settings() {
  return csp_settings_for(build_settings::api_origin, build_settings::dev_service_port, build_settings::install_build);
}

namespace {

// The V of the application icon (install/systems.quorvast.velmorant.svg), in its 512-unit square.
constexpr std::array<std::array<double, 2>, 7> icon_v{
    {{124, 128}, {188, 128}, {256, 310}, {324, 128}, {388, 128}, {290, 384}, {222, 384}}};

// How much of each pixel of a 512 x 512 square the V covers (0 to 1): four scan lines per pixel
// row, each span's exact share of every pixel it crosses.
std::vector<float> icon_v_coverage() {
  constexpr int size = 512;
  constexpr int lines = 4;
  std::vector<float> cover(static_cast<std::size_t>(size) * size, 0.0f);
  std::vector<double> xs;
  for (int y = 0; y < size; ++y) {
    for (int line = 0; line < lines; ++line) {
      const double sy = y + (line + 0.5) / lines;
      xs.clear();
      for (std::size_t i = 0; i < icon_v.size(); ++i) {
        const auto& a = icon_v[i];
        const auto& b = icon_v[(i + 1) % icon_v.size()];
        if ((a[1] <= sy) != (b[1] <= sy)) xs.push_back(a[0] + (sy - a[1]) * (b[0] - a[0]) / (b[1] - a[1]));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        const double x0 = std::clamp(xs[i], 0.0, double(size));
        const double x1 = std::clamp(xs[i + 1], 0.0, double(size));
        for (int x = static_cast<int>(x0); x < size && x < x1; ++x) {
          const double share = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
          cover[static_cast<std::size_t>(y) * size + x] += static_cast<float>(share / lines);
        }
      }
    }
  }
  return cover;
}

}  // namespace

host::IconPixels default_window_icon() {
  // Our icon: the brand square #FF3C00 with rounded corners (radius 96 of 512), transparent
  // outside, and the white V, edges smoothed. Drawn here, so the window needs no icon file.
  host::IconPixels icon;
  icon.width = 512;
  icon.height = 512;
  icon.rgba.assign(512u * 512u * 4u, 0);
  const std::vector<float> v = icon_v_coverage();
  constexpr int r = 96;
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      int dx = x < r ? r - x : (x > 511 - r ? x - (511 - r) : 0);
      int dy = y < r ? r - y : (y > 511 - r ? y - (511 - r) : 0);
      if (dx * dx + dy * dy > r * r) continue;
      const std::size_t at = static_cast<std::size_t>(y) * 512 + x;
      const float white = std::min(v[at], 1.0f);
      const auto mix = [white](int from) { return static_cast<std::uint8_t>(from + (255 - from) * white + 0.5f); };
      std::uint8_t* p = &icon.rgba[at * 4];
      p[0] = mix(0xFF);
      p[1] = mix(0x3C);
      p[2] = mix(0x00);
      p[3] = 0xFF;
    }
  }
  return icon;
}

AppContext build_context(const host::AssetTable& assets) {
  AppContext ctx;
  if (!valid_semver(ctx.package.version)) throw std::runtime_error("version is not a semantic version");
  if (host::find_asset(assets, "/index.html") == nullptr) {
    throw std::runtime_error("the embedded front end has no /index.html");
  }
  if (!is_https_origin(build_settings::api_origin) && !is_loopback_service_origin(build_settings::api_origin)) {
    throw std::runtime_error("API origin is neither an https origin nor the loopback service");
  }
  if (!is_https_origin(build_settings::update_origin)) {
    throw std::runtime_error("update origin is not an https origin");
  }
  std::string pubkey = build_settings::update_pubkey;
  if (!pubkey.empty() && !valid_update_pubkey(pubkey)) throw std::runtime_error("update key has not the expected form");

  if (build_settings::demo) ctx.package.data_folder = "velmorant-demo";

  host::HostConfig& h = ctx.host;
  h.product_name = ctx.package.product_name;
  h.version = ctx.package.version;
  h.identifier = ctx.package.identifier;
  h.data_folder = ctx.package.data_folder;
  h.window_class = ctx.package.window_class;
  h.window.label = "main";
  h.window.title = "Velmorant";
  h.window.url = std::string(host::app_index_uri);
  h.window.width = 1440;
  h.window.height = 960;
  h.window.min_width = 1100;
  h.window.min_height = 720;
  h.window.resizable = true;
  h.window.decorated = true;
  h.window.maximized = false;
  h.window.fullscreen = false;
  h.window.center = false;
  // The page's own dark background (the boot screen's and the style sheet's), so the window
  // never flashes light before the page paints.
  h.window.background = {0x08, 0x09, 0x0a};
  h.content_security_policy = host::content_security_policy(csp_settings());
  h.assets = &assets;
  h.icon = default_window_icon();

  // Built in its place in the list: a temporary moved in made GCC 12 at -O3 report an
  // out-of-bounds copy inside std::string's move (a false alarm).
  std::string& endpoint = ctx.updater.endpoints.emplace_back(build_settings::update_origin);
  endpoint.append("/updates/latest.json");
  ctx.updater.pubkey = pubkey;
  ctx.dev_url = "http://localhost:" + std::to_string(build_settings::dev_server_port) + "/";
  return ctx;
}

}  // namespace velmorant::desktop
