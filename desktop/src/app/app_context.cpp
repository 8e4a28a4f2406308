#include "app/app_context.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <span>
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

// The mark of the page's logo (frontend/src/ui/logo.tsx, also install/systems.quorvast.velmorant.svg),
// in its 64-unit square; the icon draws it eight times larger. One mark for the page, the window
// and the menu.
using Point = std::array<double, 2>;
constexpr int kIconSize = 512;
constexpr double kIconScale = kIconSize / 64.0;
// The V, and its right-hand facet drawn over it in a lighter gradient.
constexpr std::array<Point, 7> kMarkV{{{15, 17}, {24.5, 17}, {32, 38.5}, {39.5, 17}, {49, 17}, {36.5, 48}, {27.5, 48}}};
constexpr std::array<Point, 4> kMarkFacet{{{32, 38.5}, {39.5, 17}, {49, 17}, {36.5, 48}}};

struct RoundedRect {
  double x, y, size, radius;
};
struct Circle {
  double cx, cy, r;
};

// Where a shape crosses the horizontal line at height y (mark units): pairs of x, inside between.
void spans(const std::span<const Point> polygon, double y, std::vector<double>& xs) {
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[(i + 1) % polygon.size()];
    if ((a[1] <= y) != (b[1] <= y)) xs.push_back(a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]));
  }
  std::sort(xs.begin(), xs.end());
}
void spans(const RoundedRect& r, double y, std::vector<double>& xs) {
  if (y < r.y || y > r.y + r.size) return;
  const double dy = std::max({0.0, r.y + r.radius - y, y - (r.y + r.size - r.radius)});
  const double dx = r.radius - std::sqrt(std::max(0.0, r.radius * r.radius - dy * dy));
  xs.insert(xs.end(), {r.x + dx, r.x + r.size - dx});
}
void spans(const Circle& c, double y, std::vector<double>& xs) {
  const double dy = y - c.cy;
  if (std::abs(dy) > c.r) return;
  const double half = std::sqrt(c.r * c.r - dy * dy);
  xs.insert(xs.end(), {c.cx - half, c.cx + half});
}

// How much of each pixel of the icon the shape covers (0 to 1): four scan lines per pixel row,
// each span's exact share of every pixel it crosses.
template <class Shape>
std::vector<float> coverage(const Shape& shape) {
  constexpr int lines = 4;
  std::vector<float> cover(static_cast<std::size_t>(kIconSize) * kIconSize, 0.0f);
  std::vector<double> xs;
  for (int y = 0; y < kIconSize; ++y) {
    for (int line = 0; line < lines; ++line) {
      xs.clear();
      spans(shape, (y + (line + 0.5) / lines) / kIconScale, xs);
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        const double x0 = std::clamp(xs[i] * kIconScale, 0.0, double(kIconSize));
        const double x1 = std::clamp(xs[i + 1] * kIconScale, 0.0, double(kIconSize));
        for (int x = static_cast<int>(x0); x < kIconSize && x < x1; ++x) {
          const double share = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
          cover[static_cast<std::size_t>(y) * kIconSize + x] += static_cast<float>(share / lines);
        }
      }
    }
  }
  return cover;
}

struct Rgb {
  float r, g, b;
};
constexpr Rgb rgb(std::uint32_t hex) {
  return {float((hex >> 16) & 0xFF), float((hex >> 8) & 0xFF), float(hex & 0xFF)};
}
Rgb blend(Rgb from, Rgb to, double t) {
  const float k = static_cast<float>(std::clamp(t, 0.0, 1.0));
  return {from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k};
}

}  // namespace

host::IconPixels default_window_icon() {
  // The page's mark: a rounded badge in a diagonal blue gradient with a faint light rim, the
  // light V with its facet, and the dot above it; transparent outside, edges smoothed. Drawn
  // here, so the window needs no icon file.
  const std::vector<float> face = coverage(RoundedRect{2, 2, 60, 16});
  // The rim: a stroke 1.5 wide centred on the rectangle inset by 0.75.
  const std::vector<float>& rim_outer = face;
  const std::vector<float> rim_inner = coverage(RoundedRect{3.5, 3.5, 57, 14.5});
  const std::vector<float> v = coverage(std::span<const Point>(kMarkV));
  const std::vector<float> facet = coverage(std::span<const Point>(kMarkFacet));
  const std::vector<float> dot = coverage(Circle{32, 12, 2.5});

  host::IconPixels icon;
  icon.width = kIconSize;
  icon.height = kIconSize;
  icon.rgba.assign(static_cast<std::size_t>(kIconSize) * kIconSize * 4u, 0);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * kIconSize + x;
      const double mx = (x + 0.5) / kIconScale, my = (y + 0.5) / kIconScale;
      // Painted in order, each over the ones before (premultiplied colour, then straight).
      float r = 0, g = 0, b = 0, a = 0;
      const auto paint = [&](Rgb c, float alpha) {
        alpha = std::clamp(alpha, 0.0f, 1.0f);
        r = c.r * alpha + r * (1 - alpha);
        g = c.g * alpha + g * (1 - alpha);
        b = c.b * alpha + b * (1 - alpha);
        a = alpha + a * (1 - alpha);
      };
      paint(blend(rgb(0x3b82f6), rgb(0x1e3a8a), ((mx - 2) + (my - 2)) / 120.0), face[at]);
      paint(rgb(0x93c5fd), 0.35f * std::max(0.0f, rim_outer[at] - rim_inner[at]));
      paint(rgb(0xeff6ff), v[at]);
      paint(blend(rgb(0xbfdbfe), rgb(0x60a5fa), (my - 17) / 31.0), facet[at]);
      paint(rgb(0xbfdbfe), dot[at]);
      if (a <= 0) continue;
      std::uint8_t* p = &icon.rgba[at * 4];
      p[0] = static_cast<std::uint8_t>(std::clamp(r / a, 0.0f, 255.0f) + 0.5f);
      p[1] = static_cast<std::uint8_t>(std::clamp(g / a, 0.0f, 255.0f) + 0.5f);
      p[2] = static_cast<std::uint8_t>(std::clamp(b / a, 0.0f, 255.0f) + 0.5f);
      p[3] = static_cast<std::uint8_t>(std::clamp(a * 255.0f, 0.0f, 255.0f) + 0.5f);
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
